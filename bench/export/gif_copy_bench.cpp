// Copying a picture that moves through the real main window (shown offscreen, a GIF of 60
// frames of 560 x 440 panning over a real photograph playing in the 280 x 220 picture box,
// a caption typed): from the click on the copy button to image/gif readable on the
// clipboard, every frame stretched over the box, so each needs its colours reduced. Timed
// against ffmpeg's two-pass palette (gif_comparison.h) as a whole process over the same
// frames at the box's size, in the same run. Counters: copy_ms and ffmpeg_ms (medians) and
// vs_ffmpeg_time, the one over the other (target at most 0.3); png_at_once is 1 when the
// still picture (image/png) was on the clipboard as soon as the click was handled.

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

#include "composed_frames.h"
#include "gif_comparison.h"
#include "moxilo/animation/gif_frame_walk.h"
#include "moxilo/bench/run_timing.h"
#include "moxilo/pictures/boxed_frames.h"
#include "photo_frames.h"
#include "picture_io/picture_output.h"
#include "playing_window.h"

namespace moxilo::bench {
namespace {

constexpr int kFrameCount = 60;
constexpr int kDelayMs = 100;
constexpr QSize kSourceSize(560, 440);
constexpr QSize kBoxSize(280, 220);

// The source's frames walked and stretched over the box, as the copy writes them.
std::vector<QImage> boxedFrames(const QByteArray& source) {
    animation::GifFrameWalk walk(source);
    pictures::BoxedFrames boxed(kBoxSize);
    std::vector<QImage> frames;
    while (walk.next()) {
        frames.push_back(boxed.follow(walk.frame(), walk.changedArea()));
    }
    return frames;
}

bool gifOffered() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasFormat(QStringLiteral("image/gif"));
}

// The still picture, which the platform hands out as image/png.
bool stillOffered() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasImage();
}

void gifCopyAgainstFfmpeg(benchmark::State& state) {
    if (!ffmpegPresent()) {
        state.SkipWithError("ffmpeg is not installed");
        return;
    }
    const QByteArray source =
        writtenByLibrary(photoFrames(benchPhoto(QStringLiteral("coffee.png")), kSourceSize,
                                     PhotoMotion::throughout, kFrameCount),
                         kDelayMs);
    QTemporaryDir folder;
    const QDir dir(folder.path());
    savedAsPngs(boxedFrames(source), dir);
    PlayingWindow playing(source);
    if (playing.failure() != nullptr) {
        state.SkipWithError(playing.failure());
        return;
    }
    app::MainWindow& window = playing.window();
    window.controls().caption2TextBox->setText(QStringLiteral("摸鱼去了"));
    // One loop played, as a user watches the face before copying it.
    QTest::qWait(kFrameCount * kDelayMs);
    app::PictureOutput& output = playing.output();
    PairedTimes times;
    bool pngAtOnce = true;
    for (auto _ : state) {
        QGuiApplication::clipboard()->clear();
        bool copied = false;
        const double seconds = secondsFor([&] {
            copied = signalledAfter(
                [&] {
                    window.controls().copyButton->click();
                    pngAtOnce = pngAtOnce && stillOffered();
                },
                &output, &app::PictureOutput::gifWritten);
        });
        bool written = false;
        const double ffmpegSeconds = secondsFor([&] { written = writtenByFfmpeg(dir); });
        if (!copied || !gifOffered() || !written) {
            state.SkipWithError("a GIF was not copied or written");
            return;
        }
        state.SetIterationTime(seconds);
        times.add(seconds, ffmpegSeconds);
    }
    times.report(state, "copy", "ffmpeg", "vs_ffmpeg_time");
    state.counters["png_at_once"] = pngAtOnce ? 1 : 0;
}
BENCHMARK(gifCopyAgainstFfmpeg)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace moxilo::bench
