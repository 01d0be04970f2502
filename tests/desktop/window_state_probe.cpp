// Shows the program's main window on the platform that QT_QPA_PLATFORM names
// and takes commands on standard input, one a line: "maximise" and "restore"
// ask the window system for that state as the title bar's button does;
// "report" prints one JSON line with whether the window is maximised, the
// size of its client area and of its frame (decorations included), and the
// controls that are not where the template puts them.

#include <QApplication>
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <unistd.h>

#include <array>
#include <cstdio>

#include "start/program_wiring.h"
#include "window/control_table.h"
#include "window/main_window.h"

namespace {

using moxilo::app::ControlEntry;
using moxilo::app::MainWindow;

QJsonObject report(const MainWindow& window) {
    QJsonArray moved;
    for (const ControlEntry& entry : moxilo::app::controlTable()) {
        const QString name =
            QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size()));
        const auto* control = window.findChild<const QWidget*>(name);
        const QRect placed(entry.geometry.left, entry.geometry.top, entry.geometry.width,
                           entry.geometry.height);
        if (control != nullptr && control->geometry() != placed) {
            moved.append(name);
        }
    }
    const QRect frame = window.frameGeometry();
    return {{QStringLiteral("maximised"), window.isMaximized()},
            {QStringLiteral("width"), window.width()},
            {QStringLiteral("height"), window.height()},
            {QStringLiteral("frameWidth"), frame.width()},
            {QStringLiteral("frameHeight"), frame.height()},
            {QStringLiteral("moved"), moved}};
}

void run(const QByteArray& command, MainWindow& window) {
    if (command == "maximise") {
        window.showMaximized();
    } else if (command == "restore") {
        window.showNormal();
    } else if (command == "report") {
        std::printf("%s\n", QJsonDocument(report(window)).toJson(QJsonDocument::Compact).data());
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    MainWindow window;
    moxilo::app::wireWindow(window);
    window.show();

    QByteArray pending;
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        std::array<char, 256> chunk{};
        const ssize_t count = ::read(STDIN_FILENO, chunk.data(), chunk.size());
        if (count <= 0) {  // the test has gone
            QApplication::quit();
            return;
        }
        pending.append(chunk.data(), count);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            run(pending.left(end), window);
            pending.remove(0, end + 1);
        }
    });
    return QApplication::exec();
}
