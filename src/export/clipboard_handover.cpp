#include "moxilo/export/clipboard_handover.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcessEnvironment>
#include <QTemporaryFile>
#include <QThread>

#include <sys/wait.h>

#include <optional>
#include <string>

#include "clipboard_keeper_start.h"
#include "moxilo/export/picture_copy.h"

namespace moxilo::exporting {
namespace {

// Starts the keeper with what the clipboard offers and waits, answering paste
// requests, until the keeper owns the clipboard, at most `bound`. True when it does.
bool keeperTakesOver(QClipboard& clipboard, const QString& keeperProgram,
                     std::chrono::milliseconds bound) {
    // This program's own offer: nothing another program offers is decoded here.
    const QMimeData* offer = clipboard.mimeData();
    const std::optional<std::string> handover =
        offer == nullptr ? std::nullopt : handoverOfOffer(*offer);
    // The picture travels through a private temporary file that the keeper
    // reads as its standard input: the keeper outlives the program, so no pipe
    // to it is kept.
    QTemporaryFile file;
    if (!handover || !file.open() ||
        file.write(handover->data(), static_cast<qint64>(handover->size())) !=
            static_cast<qint64>(handover->size()) ||
        !file.flush()) {
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Not a client of the session manager: a later login must not restart it.
    environment.remove(QStringLiteral("SESSION_MANAGER"));
    const std::optional<pid_t> keeper =
        startClipboardKeeper(keeperProgram, file.fileName(), environment);
    if (!keeper) {
        return false;
    }
    // The keeper has the picture once the X server has made it the owner.
    // Until then paste requests still reach this program, so it keeps
    // answering them while it waits.
    const QDeadlineTimer deadline(bound);
    while (clipboard.ownsClipboard() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    // A keeper that has already ended (it failed) is reaped; a running one is
    // left to outlive the program, which ends next.
    waitpid(*keeper, nullptr, WNOHANG);
    return !clipboard.ownsClipboard();
}

}  // namespace

bool handOverClipboardPicture(QClipboard& clipboard, const QString& keeperProgram,
                              std::chrono::milliseconds bound) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !clipboard.ownsClipboard()) {
        return false;
    }
    if (keeperTakesOver(clipboard, keeperProgram, bound)) {
        return true;
    }
    // The program's file goes with the program: a clipboard manager that
    // saves the clipboard as the program ends gets the bytes only.
    withdrawOfferedFile(clipboard);
    return false;
}

}  // namespace moxilo::exporting
