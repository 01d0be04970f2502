// Saving a picture that moves as an animated GIF through the real main window (shown
// offscreen, a GIF of 200 frames of 280 x 220 in the picture box, paused, a caption typed):
// from the save to the file handed over, every frame composed with the caption as the still
// copy of it would be. Timed against the library's GifWriter alone writing the same frames,
// stretched over the box, with nothing composed, in the same run. Counters: save_ms and
// writer_ms (medians) and vs_writer, the one over the other.

#include <benchmark/benchmark.h>

#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

#include <vector>

#include "composed_frames.h"
#include "moxilo/animation/gif_frame_walk.h"
#include "moxilo/bench/run_timing.h"
#include "moxilo/pictures/boxed_frames.h"
#include "picture_io/picture_output.h"
#include "picture_io/picture_player.h"
#include "playing_window.h"
#include "window/main_window.h"

namespace moxilo::bench {
namespace {

constexpr int kFrameCount = 200;
constexpr int kDelayMs = 40;
constexpr QSize kBoxSize(280, 220);

// A ball rolling over a still backdrop: the part that changes is small, as in most faces,
// so the writer's own work stays small beside what the window adds to it.
QImage movingFrame(int index) {
    QImage frame(kBoxSize, QImage::Format_RGB32);
    QPainter painter(&frame);
    QLinearGradient sky(0, 0, 0, kBoxSize.height());
    sky.setColorAt(0, QColor(250, 214, 165));
    sky.setColorAt(1, QColor(64, 72, 128));
    painter.fillRect(frame.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(214, 60, 46));
    painter.setPen(Qt::NoPen);
    const int across = kBoxSize.width() - 40;
    painter.drawEllipse(QRect(index * 7 % across, 150, 40, 40));
    return frame;
}

QByteArray sourceGif() {
    std::vector<QImage> frames;
    frames.reserve(kFrameCount);
    for (int index = 0; index < kFrameCount; ++index) {
        frames.push_back(movingFrame(index));
    }
    return writtenByLibrary(frames, kDelayMs);
}

// The baseline: the source's frames walked, stretched over the box and written.
QByteArray writtenBare(const QByteArray& source) {
    animation::GifFrameWalk walk(source);
    pictures::BoxedFrames boxed(kBoxSize);
    std::vector<QImage> frames;
    while (walk.next()) {
        frames.push_back(boxed.follow(walk.frame(), walk.changedArea()));
    }
    return writtenByLibrary(frames, kDelayMs);
}

void gifSaveAgainstWriter(benchmark::State& state) {
    const QByteArray source = sourceGif();
    PlayingWindow playing(source);
    if (playing.failure() != nullptr) {
        state.SkipWithError(playing.failure());
        return;
    }
    app::MainWindow& window = playing.window();
    app::PicturePlayer& player = playing.player();
    player.setPaused(true);
    window.controls().caption2TextBox->setText(QStringLiteral("摸鱼去了"));
    app::PictureOutput& output = playing.output();
    const QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("saved.gif"));
    PairedTimes times;

    for (auto _ : state) {
        QByteArray bare;
        const double bareSeconds = secondsFor([&] { bare = writtenBare(source); });
        bool done = false;
        const double seconds = secondsFor([&] {
            done = signalledAfter([&] { output.saveGifTo(saved); }, &output,
                                  &app::PictureOutput::gifWritten);
        });
        if (bare.isEmpty() || !done) {
            state.SkipWithError("a GIF was not written");
            return;
        }
        state.SetIterationTime(seconds);
        times.add(seconds, bareSeconds);
    }
    times.report(state, "save", "writer", "vs_writer");
}
BENCHMARK(gifSaveAgainstWriter)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace moxilo::bench
