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

#include <sys/resource.h>

#include <ctime>

#include <optional>
#include <vector>

#include "composed_frames.h"
#include "gif_comparison.h"
#include "moxilo/bench/run_timing.h"
#include "photo_frames.h"

namespace moxilo::bench {
namespace {

constexpr int kFrameCount = 60;
constexpr int kDelayMs = 100;
constexpr QSize kFrameSize(280, 220);

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double finishedChildrenSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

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
    PairedTimes times;
    PairedTimes processorTimes;
    QByteArray ours;
    for (auto _ : state) {
        const double oursStart = processSeconds();
        const double oursSeconds = secondsFor([&] { ours = writtenByLibrary(frames, kDelayMs); });
        const double oursProcessor = processSeconds() - oursStart;
        bool written = false;
        const double theirsStart = finishedChildrenSeconds();
        const double theirsSeconds = secondsFor([&] { written = writtenByFfmpeg(dir); });
        processorTimes.add(oursProcessor, finishedChildrenSeconds() - theirsStart);
        if (ours.isEmpty() || !written) {
            state.SkipWithError("a GIF was not written");
            return;
        }
        times.add(oursSeconds, theirsSeconds);
        state.SetIterationTime(oursSeconds);
    }
    const QByteArray theirs = fileBytes(dir, QStringLiteral("out.gif"));
    const std::optional<double> oursPsnr = meanPsnr(ours, frames);
    const std::optional<double> theirsPsnr = meanPsnr(theirs, frames);
    if (!oursPsnr || !theirsPsnr) {
        state.SkipWithError("a GIF did not give the frames back");
        return;
    }
    times.report(state, "ours", "ffmpeg", "vs_ffmpeg_time");
    processorTimes.report(state, "ours_cpu", "ffmpeg_cpu", "vs_ffmpeg_cpu");
    state.counters["ours_kb"] = static_cast<double>(ours.size()) / 1024.0;
    state.counters["ffmpeg_kb"] = static_cast<double>(theirs.size()) / 1024.0;
    state.counters["vs_ffmpeg_size"] =
        static_cast<double>(ours.size()) / static_cast<double>(theirs.size());
    state.counters["psnr_db"] = *oursPsnr;
    state.counters["ffmpeg_psnr_db"] = *theirsPsnr;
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
