/*
 * Shared pieces for timing the library's GIF writer against an outside GIF maker and for judging
 * the results. savedAsPngs leaves numbered PNGs for the maker, and writtenByFfmpeg is one such
 * maker. compareGifMakers runs ours and then the maker in each iteration, reads the maker's
 * out.gif back from the folder, and scores both files with meanPsnr. Wall time comes from
 * secondsFor. Processor time is read around each call: from this process for ours, and from
 * finished children for the maker.
 */
#include "gif_comparison.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/resource.h>

#include <ctime>

#include "composed_frames.h"
#include "frame_psnr.h"
#include "moxilo/animation/gif_frame_walk.h"
#include "moxilo/bench/run_timing.h"

namespace moxilo::bench {
namespace {

// Processor time of the whole process with every thread included, so work the writer spreads over
// threads is all counted.
double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Counts only child processes that have ended and been waited for; a difference taken around a
// maker that waits on its process therefore gives that process's user plus system time.
double finishedChildrenSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

QStringList savedAsPngs(const std::vector<QImage>& frames, const QDir& folder) {
    QStringList names;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Padded to three digits so the names match ffmpeg's f%03d pattern and sort in frame
        // order: frame 7 becomes f007.png.
        names << QStringLiteral("f%1.png").arg(i, 3, 10, QLatin1Char('0'));
        frames[i].save(folder.filePath(names.back()));
    }
    return names;
}

bool ffmpegPresent() {
    return QFileInfo(QStringLiteral(MOXILO_BENCH_FFMPEG)).isExecutable();
}

bool writtenByFfmpeg(const QDir& folder) {
    QProcess ffmpeg;
    ffmpeg.setWorkingDirectory(folder.path());
    // -y lets each iteration overwrite the out.gif left by the one before.
    ffmpeg.start(QStringLiteral(MOXILO_BENCH_FFMPEG),
                 {"-loglevel", "error", "-y", "-i", "f%03d.png", "-vf",
                  "split[a][b];[a]palettegen=stats_mode=diff[p];[b][p]paletteuse", "out.gif"});
    // A crash gives CrashExit and a nonzero code means ffmpeg failed, so either counts as not
    // written; -1 waits with no time limit.
    return ffmpeg.waitForFinished(-1) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

std::optional<double> meanPsnr(const QByteArray& gif, const std::vector<QImage>& frames) {
    animation::GifFrameWalk walk(gif);
    double total = 0;
    std::size_t index = 0;
    // Stops at whichever ends first, the walk or the composed frames; frame i of the GIF is scored
    // against composed frame i.
    for (; walk.next() && index < frames.size(); ++index) {
        total += animation::psnrDb(frames[index], walk.frame());
    }
    // Fewer decoded frames than composed ones, or a walk that ended in error, gives no score at
    // all rather than a mean over part of the frames.
    if (index != frames.size() || !walk.outcome().ok()) {
        return std::nullopt;
    }
    return total / static_cast<double>(frames.size());
}

QByteArray fileBytes(const QDir& folder, const QString& name) {
    QFile file(folder.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void compareGifMakers(benchmark::State& state, const std::vector<QImage>& frames, int delayMs,
                      const QDir& folder, const GifMaker& maker) {
    PairedTimes times;
    PairedTimes processorTimes;
    QByteArray ours;
    for (auto _ : state) {
        const double oursStart = processSeconds();
        // Ours runs first, with this process's processor time read on either side of it.
        const double oursSeconds = secondsFor([&] { ours = writtenByLibrary(frames, delayMs); });
        const double oursProcessor = processSeconds() - oursStart;
        bool written = false;
        const double theirsStart = finishedChildrenSeconds();
        const double theirsSeconds = secondsFor([&] { written = maker.write(folder); });
        // The maker's processor time is how much the children's total grew while write ran.
        processorTimes.add(oursProcessor, finishedChildrenSeconds() - theirsStart);
        if (ours.isEmpty() || !written) {
            state.SkipWithError("a GIF was not written");
            return;
        }
        times.add(oursSeconds, theirsSeconds);
        // Only ours is reported as the iteration's time; the maker's times go only into the
        // counters.
        state.SetIterationTime(oursSeconds);
    }
    // Read once after the loop, so the sizes and PSNR come from the files of the last iteration.
    const QByteArray theirs = fileBytes(folder, QStringLiteral("out.gif"));
    const std::optional<double> oursPsnr = meanPsnr(ours, frames);
    const std::optional<double> theirsPsnr = meanPsnr(theirs, frames);
    if (!oursPsnr || !theirsPsnr) {
        state.SkipWithError("a GIF did not give the frames back");
        return;
    }
    const std::string& name = maker.name;
    times.report(state, "ours", name, "vs_" + name + "_time");
    processorTimes.report(state, "ours_cpu", name + "_cpu", "vs_" + name + "_cpu");
    state.counters["ours_kb"] = static_cast<double>(ours.size()) / 1024.0;
    state.counters[name + "_kb"] = static_cast<double>(theirs.size()) / 1024.0;
    // Ours over theirs: 300 KiB against 400 KiB gives 0.75.
    state.counters["vs_" + name + "_size"] =
        static_cast<double>(ours.size()) / static_cast<double>(theirs.size());
    state.counters["psnr_db"] = *oursPsnr;
    state.counters[name + "_psnr_db"] = *theirsPsnr;
}

}  // namespace moxilo::bench
