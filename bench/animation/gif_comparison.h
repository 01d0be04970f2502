#pragma once
// What the GIF export benchmarks share: the frames saved as PNGs for the other GIF makers,
// ffmpeg's two-pass palette as the baseline, and how close a GIF gives the frames back.

#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QStringList>

#include <optional>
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

}  // namespace moxilo::bench
