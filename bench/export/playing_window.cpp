/*
 * Sets up the shared benchmark window: writes the GIF into the temporary folder, wires and shows
 * the real main window, opens the file through the intake, then waits for the player to report
 * motion. Each failing step records a reason in failure_ and returns early.
 */
#include "playing_window.h"

#include <QFile>
#include <QTest>

#include "picture_io/picture_intake.h"
#include "picture_io/picture_output.h"
#include "picture_io/picture_player.h"
#include "start/program_wiring.h"

namespace moxilo::bench {

PlayingWindow::PlayingWindow(const QByteArray& gif) {
    QFile file(folder_.filePath(QStringLiteral("source.gif")));
    if (gif.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(gif) != gif.size()) {
        failure_ = "the source GIF was not written";
        return;
    }
    file.close();
    app::wireProgram(window_, catalogue::Site("http://127.0.0.1:1"), tasks_);
    window_.show();
    if (!QTest::qWaitForWindowExposed(&window_)) {
        failure_ = "the main window was not shown";
        return;
    }
    auto& intake = *window_.findChild<app::PictureIntake*>();
    // Opening inside signalledAfter connects to motionChanged before the open can emit it, and
    // moving() is checked afterward because that signal can also report a stop.
    if (!signalledAfter([&] { intake.openFile(file.fileName()); }, &player(),
                        &app::PicturePlayer::motionChanged) ||
        !player().moving()) {
        failure_ = "the GIF did not play";
    }
}

app::PicturePlayer& PlayingWindow::player() {
    return *window_.findChild<app::PicturePlayer*>();
}

app::PictureOutput& PlayingWindow::output() {
    return *window_.findChild<app::PictureOutput*>();
}

}  // namespace moxilo::bench
