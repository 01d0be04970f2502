// The clipboard keeper: keeps a picture pasteable on X11 after the program that
// copied it has ended. The program starts it at shut-down with the picture on
// standard input (see clipboard_handover_file.h). It opens no window: it owns
// the clipboard until another program takes it or its lifetime of ten minutes
// passes, then ends. When a clipboard manager runs, the keeper ends at once,
// and Qt hands the picture to the manager on the way out (the SAVE_TARGETS
// convention), so the manager keeps it from then on.
//
// It offers the picture as the program did. A picture that moves is offered
// as a file too: the program's file goes with the program, so the keeper
// writes its own, under the same name, in a folder of its own that it removes
// when it ends: when its time is up, another program takes the clipboard, it
// is asked to end by a signal, or the display goes away.
//
// Usage: moxilo-clipboard-keeper [lifetime in seconds] < handed-over-picture
// The program passes no argument; tests shorten the lifetime.

#include <QByteArray>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimer>

#include <xcb/xcb.h>

#include <sys/signalfd.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "moxilo/export/clipboard_handover_file.h"
#include "moxilo/export/picture_copy.h"
#include "moxilo/export/picture_file.h"

namespace {

using namespace std::chrono_literals;
using moxilo::exporting::HandedOverPicture;

constexpr auto kLifetime = std::chrono::milliseconds(10min);
constexpr auto kOwnershipCheck = 250ms;

struct FreeDeleter {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using XcbReply = std::unique_ptr<Reply, FreeDeleter>;

// Someone owns CLIPBOARD_MANAGER: the freedesktop.org clipboard manager convention.
bool clipboardManagerRunning() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        return false;
    }
    xcb_connection_t* connection = x11->connection();
    constexpr std::string_view kName = "CLIPBOARD_MANAGER";
    const XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, kName.size(), kName.data()), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) {
        return false;
    }
    const XcbReply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom->atom), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

std::optional<HandedOverPicture> readHandover() {
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // One byte past the limit tells a file that is too large from one that fits.
    const QByteArray bytes =
        input.read(static_cast<qint64>(moxilo::exporting::kMaxHandoverBytes) + 1);
    return moxilo::exporting::decodeHandover(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Turns SIGTERM, SIGHUP and SIGINT into a quit of the event loop, so that the
// keeper ends as it does when its time is up, its folder removed, and not at
// once with the folder left behind.
class QuitOnEndingSignals {
public:
    // Before any thread starts: the threads inherit the blocked signals, so
    // that only the descriptor receives them.
    QuitOnEndingSignals() {
        sigemptyset(&signals_);
        for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
            sigaddset(&signals_, signal);
        }
        pthread_sigmask(SIG_BLOCK, &signals_, nullptr);
        descriptor_ = signalfd(-1, &signals_, SFD_CLOEXEC | SFD_NONBLOCK);
        if (descriptor_ < 0) {
            // Signals nobody reads would make the keeper unstoppable.
            pthread_sigmask(SIG_UNBLOCK, &signals_, nullptr);
        }
    }
    ~QuitOnEndingSignals() {
        if (descriptor_ >= 0) {
            close(descriptor_);
        }
    }
    QuitOnEndingSignals(const QuitOnEndingSignals&) = delete;
    QuitOnEndingSignals& operator=(const QuitOnEndingSignals&) = delete;

    void quitOnArrival(QCoreApplication& application) const {
        if (descriptor_ < 0) {
            return;
        }
        // Owned by the application, so it goes before the descriptor closes.
        auto* notifier = new QSocketNotifier(descriptor_, QSocketNotifier::Read, &application);
        QObject::connect(notifier, &QSocketNotifier::activated, &application,
                         &QCoreApplication::quit);
    }

private:
    sigset_t signals_{};
    int descriptor_ = -1;
};

QByteArray bytesOf(const std::string& bytes) {
    return {bytes.data(), static_cast<qsizetype>(bytes.size())};
}

// The animation as a file of the keeper's own, named as the program named its
// file; empty when it cannot be written.
QString writeGifFile(const QTemporaryDir& folder, const QString& name, const QByteArray& gif) {
    const QString path = QDir(folder.path()).filePath(name);
    return moxilo::exporting::saveBytes(path, gif).isEmpty() ? path : QString();
}

std::chrono::milliseconds lifetime(int argc, char* argv[]) {
    if (argc < 2) {
        return kLifetime;
    }
    bool valid = false;
    const int seconds = QByteArray(argv[1]).toInt(&valid);
    return valid && seconds > 0 ? std::chrono::milliseconds(std::chrono::seconds(seconds))
                                : kLifetime;
}

}  // namespace

int main(int argc, char* argv[]) {
    // A session of its own: closing the terminal the program ran from must
    // not end the keeper with it.
    setsid();
    const std::optional<HandedOverPicture> handedOver = readHandover();
    if (!handedOver) {
        return EXIT_FAILURE;
    }
    const QImage picture = QImage::fromData(bytesOf(handedOver->png), "PNG");
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    const QString gifFileName = fromUtf8(bytesOf(handedOver->gifFileName));
    if (picture.isNull() || fromUtf8.hasError()) {
        return EXIT_FAILURE;
    }
    // After reading: a signal still ends a keeper whose input never ends.
    const QuitOnEndingSignals endingSignals;
    QGuiApplication application(argc, argv);
    QClipboard& clipboard = *QGuiApplication::clipboard();
    const QByteArray gif = bytesOf(handedOver->gif);
    const bool managerRunning = clipboardManagerRunning();
    // Static: Qt ends the process with exit() when the display goes away (as
    // when the user logs out), which destroys static objects only.
    static std::optional<QTemporaryDir> folder;
    QString gifFile;
    // A manager keeps the bytes of a file's name, not the file, which would go
    // with the keeper: it is then offered no file.
    if (!gifFileName.isEmpty() && !managerRunning) {
        folder.emplace(QDir::temp().filePath(QStringLiteral("moxilo-clipboard-keeper-XXXXXX")));
        gifFile = folder->isValid() ? writeGifFile(*folder, gifFileName, gif) : QString();
    }
    if (!moxilo::exporting::copyToClipboard(picture, gif, gifFile, clipboard) ||
        !clipboard.ownsClipboard()) {
        return EXIT_FAILURE;
    }
    if (managerRunning) {
        return EXIT_SUCCESS;
    }
    endingSignals.quitOnArrival(application);
    QTimer::singleShot(lifetime(argc, argv), &application, &QCoreApplication::quit);
    QTimer ownership;
    QObject::connect(&ownership, &QTimer::timeout, &application, [&clipboard] {
        if (!clipboard.ownsClipboard()) {
            QCoreApplication::quit();
        }
    });
    ownership.start(kOwnershipCheck);
    const int exitCode = QGuiApplication::exec();
    // On the way out Qt hands what the keeper still owns to a clipboard
    // manager, which may have started since: it gets the bytes only, as a
    // manager running from the start does, since the file goes with the keeper.
    moxilo::exporting::withdrawOfferedFile(clipboard);
    return exitCode;
}
