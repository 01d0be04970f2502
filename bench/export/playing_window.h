#pragma once
// What the benchmarks of a moving picture's output through the window share: the real main
// window, shown offscreen, playing a GIF opened from a file, and a wait for a signal.

#include <QByteArray>
#include <QEventLoop>
#include <QObject>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <functional>

#include "moxilo/app/background_tasks.h"
#include "window/main_window.h"

namespace moxilo::app {
class PicturePlayer;
class PictureOutput;
}  // namespace moxilo::app

namespace moxilo::bench {

// Runs `start`, then the event loop until `sender` emits `signal` or a minute has passed.
template <typename Sender, typename Signal>
bool signalledAfter(const std::function<void()>& start, const Sender* sender, Signal signal) {
    using namespace std::chrono_literals;
    QEventLoop loop;
    bool arrived = false;
    QObject::connect(sender, signal, &loop, [&] {
        arrived = true;
        loop.quit();
    });
    QTimer::singleShot(60s, &loop, &QEventLoop::quit);
    start();
    if (!arrived) {
        loop.exec();
    }
    return arrived;
}

class PlayingWindow {
public:
    // Writes `gif` into a file, shows the window wired as the program wires it and opens the
    // file in it.
    explicit PlayingWindow(const QByteArray& gif);

    // Why the GIF is not playing in the window; null when it is.
    [[nodiscard]] const char* failure() const { return failure_; }

    [[nodiscard]] app::MainWindow& window() { return window_; }
    [[nodiscard]] app::PicturePlayer& player();
    [[nodiscard]] app::PictureOutput& output();

private:
    QTemporaryDir folder_;
    app::BackgroundTasks tasks_;
    app::MainWindow window_;
    const char* failure_ = nullptr;
};

}  // namespace moxilo::bench
