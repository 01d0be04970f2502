// Writing a moving face made from a real photograph as an animated GIF, against ffmpeg.
//
// photoGifAgainstFfmpeg/<motion>: 60 frames of 280 x 220 over bench/data/coffee.png with an
// outlined caption (photo_frames.h), moving throughout or with only a small part moving.
// Ours is the library's GifWriter from the composed frames in memory to the file's last
// byte; ffmpeg's two-pass palette (gif_comparison.h) is timed as a whole process over the
// same frames saved as PNGs, in turn in the same run. Counters: vs_ffmpeg_time (target at
// most 0.25 moving throughout, 0.1 mostly still) and vs_ffmpeg_size, ours over theirs;
// psnr_db and ffmpeg_psnr_db, the mean PSNR of each file's frames against the composed ones.
// vs_ffmpeg_cpu is the same comparison in processor time (ours: this process, all its
// threads; theirs: the child's), which a busy machine moves less. Without ffmpeg the case
// is skipped.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <vector>

#include "gif_comparison.h"
#include "photo_frames.h"

namespace moxilo::bench {
namespace {

constexpr int kFrameCount = 60;
constexpr int kDelayMs = 100;
constexpr QSize kFrameSize(280, 220);

void photoGifAgainstFfmpeg(benchmark::State& state) {
    if (!ffmpegPresent()) {
        state.SkipWithError("ffmpeg is not installed");
        return;
    }
    const QImage photo = benchPhoto(QStringLiteral("coffee.png"));
    if (photo.isNull()) {
        state.SkipWithError("the photograph could not be read");
        return;
    }
    const std::vector<QImage> frames =
        photoFrames(photo, kFrameSize, static_cast<PhotoMotion>(state.range(0)), kFrameCount);
    QTemporaryDir folder;
    const QDir dir(folder.path());
    savedAsPngs(frames, dir);
    compareGifMakers(state, frames, kDelayMs, dir, {"ffmpeg", writtenByFfmpeg});
}

BENCHMARK(photoGifAgainstFfmpeg)
    ->ArgName("still")
    ->Arg(static_cast<int>(PhotoMotion::throughout))
    ->Arg(static_cast<int>(PhotoMotion::smallPart))
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace moxilo::bench
