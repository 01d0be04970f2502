// Writing composed 280 x 220 frames as an animated GIF.
//
// gifExportAgainstImageMagick: 60 photo-like frames with a moving part and an outlined
// caption, written by the library's GifWriter and, in the same run, by ImageMagick's
// convert from the same frames saved as PNGs (only the convert call is timed), counted as
// compareGifMakers does (gif_comparison.h). Targets: vs_imagemagick_time at most 0.5,
// vs_imagemagick_size at most 1.0, psnr_db at least imagemagick_psnr_db - 0.5 dB.
//
// exportPeakMemory: the peak resident memory of writing 1,000 frames into a file against
// writing 10, each in a process of its own (moxilo_bench_animation_export), above what that
// process held before the export. Counter vs_ten_frames (target at most 1.2).

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>
#include <vector>

#include "composed_frames.h"
#include "gif_comparison.h"
#include "moxilo/bench/run_timing.h"

namespace moxilo::bench {
namespace {

constexpr int kFrameCount = 60;
constexpr int kDelayMs = 100;
constexpr double kMebibyte = 1024.0 * 1024.0;

std::vector<QImage> composedFrames(const ComposedFrames& source) {
    std::vector<QImage> frames;
    frames.reserve(kFrameCount);
    for (int i = 0; i < kFrameCount; ++i) {
        frames.push_back(source.frame(i));
    }
    return frames;
}

// convert -delay 10 -loop 0 f*.png out.gif, run in `folder`.
bool writtenByImageMagick(const QDir& folder, const QStringList& pngs) {
    QProcess convert;
    convert.setWorkingDirectory(folder.path());
    convert.start(QStringLiteral(MOXILO_BENCH_CONVERT),
                  QStringList{"-delay", "10", "-loop", "0"} << pngs << "out.gif");
    return convert.waitForFinished(-1) && convert.exitStatus() == QProcess::NormalExit &&
           convert.exitCode() == 0;
}

void gifExportAgainstImageMagick(benchmark::State& state) {
    const std::vector<QImage> frames = composedFrames(ComposedFrames());
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QStringList pngs = savedAsPngs(frames, dir);
    compareGifMakers(state, frames, kDelayMs, dir, {"imagemagick", [&pngs](const QDir& in) {
                                                        return writtenByImageMagick(in, pngs);
                                                    }});
}

BENCHMARK(gifExportAgainstImageMagick)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

struct ExportMemory {
    double startBytes;
    double peakBytes;
};

// Writes `frameCount` frames into `path` in a process of its own (see export_child.cpp).
std::optional<ExportMemory> exportInChild(int frameCount, const QString& path) {
    QProcess child;
    child.start(QStringLiteral(MOXILO_BENCH_EXPORT_CHILD), {QString::number(frameCount), path});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        return std::nullopt;
    }
    const QList<QByteArray> figures = child.readAllStandardOutput().simplified().split(' ');
    if (figures.size() != 2) {
        return std::nullopt;
    }
    return ExportMemory{figures[0].toDouble() * 1024, figures[1].toDouble() * 1024};
}

void exportPeakMemory(benchmark::State& state) {
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath("export.gif");
    double tenFrames = 0;
    double thousandFrames = 0;
    double start = 0;
    for (auto _ : state) {
        const std::optional<ExportMemory> ten = exportInChild(10, path);
        const std::optional<ExportMemory> thousand = exportInChild(1000, path);
        if (!ten || !thousand) {
            state.SkipWithError("an export in a child process failed");
            return;
        }
        tenFrames = std::max(tenFrames, ten->peakBytes - ten->startBytes);
        thousandFrames = std::max(thousandFrames, thousand->peakBytes - thousand->startBytes);
        start = std::max(start, thousand->startBytes);
    }
    state.counters["ten_frames_mb"] = tenFrames / kMebibyte;
    state.counters["thousand_frames_mb"] = thousandFrames / kMebibyte;
    state.counters["start_mb"] = start / kMebibyte;
    state.counters["file_mb"] = static_cast<double>(QFile(path).size()) / kMebibyte;
    state.counters["vs_ten_frames"] = thousandFrames / tenFrames;
}

BENCHMARK(exportPeakMemory)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace moxilo::bench
