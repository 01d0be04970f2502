#pragma once
// What the GIF export benchmarks share: the frames saved as PNGs for the other GIF makers,
// ffmpeg's two-pass palette as the baseline, and how close a GIF gives the frames back.

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace moxilo::bench {

// The frames saved in `folder` as f000.png, f001.png, ...; their names, in order.
QStringList savedAsPngs(const std::vector<QImage>& frames, const QDir& folder);

// Whether ffmpeg is installed where the benchmarks call it.
bool ffmpegPresent();

// ffmpeg run as a whole process in `folder` over the PNGs savedAsPngs left there, with the
// palette it recommends for quality (made from the frames' differences, then applied):
//   ffmpeg -i f%03d.png -vf "split[a][b];[a]palettegen=stats_mode=diff[p];[b][p]paletteuse"
//          out.gif
// Whether it wrote out.gif.
bool writtenByFfmpeg(const QDir& folder);

// The mean PSNR of a GIF's frames against the composed ones; none when the frames differ
// in number or the GIF cannot be walked.
std::optional<double> meanPsnr(const QByteArray& gif, const std::vector<QImage>& frames);

// The file `name` in `folder`, empty when it cannot be read.
QByteArray fileBytes(const QDir& folder, const QString& name);

// Another GIF maker: a whole process writing out.gif in a folder from the PNGs savedAsPngs
// left there; whether it did.
struct GifMaker {
    std::string name;
    std::function<bool(const QDir& folder)> write;
};

// Once an iteration, in turn: the library's GifWriter over `frames` (writtenByLibrary, from
// the frames in memory to the last byte, each shown for `delayMs`) and `maker` over the same
// frames saved in `folder`. Counters, N the maker's name: ours_ms and N_ms (medians) and
// vs_N_time, ours over theirs; the same in processor time (this process with all its threads,
// the maker's process), ours_cpu_ms, N_cpu_ms and vs_N_cpu; ours_kb, N_kb and vs_N_size;
// psnr_db and N_psnr_db, the mean PSNR of each file's frames against `frames`.
void compareGifMakers(benchmark::State& state, const std::vector<QImage>& frames, int delayMs,
                      const QDir& folder, const GifMaker& maker);

}  // namespace moxilo::bench
