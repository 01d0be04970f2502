#include "gif_comparison.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "frame_psnr.h"
#include "moxilo/animation/gif_frame_walk.h"

namespace moxilo::bench {

QStringList savedAsPngs(const std::vector<QImage>& frames, const QDir& folder) {
    QStringList names;
    for (std::size_t i = 0; i < frames.size(); ++i) {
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
    ffmpeg.start(QStringLiteral(MOXILO_BENCH_FFMPEG),
                 {"-loglevel", "error", "-y", "-i", "f%03d.png", "-vf",
                  "split[a][b];[a]palettegen=stats_mode=diff[p];[b][p]paletteuse", "out.gif"});
    return ffmpeg.waitForFinished(-1) && ffmpeg.exitStatus() == QProcess::NormalExit &&
           ffmpeg.exitCode() == 0;
}

std::optional<double> meanPsnr(const QByteArray& gif, const std::vector<QImage>& frames) {
    animation::GifFrameWalk walk(gif);
    double total = 0;
    std::size_t index = 0;
    for (; walk.next() && index < frames.size(); ++index) {
        total += animation::psnrDb(frames[index], walk.frame());
    }
    if (index != frames.size() || !walk.outcome().ok()) {
        return std::nullopt;
    }
    return total / static_cast<double>(frames.size());
}

QByteArray fileBytes(const QDir& folder, const QString& name) {
    QFile file(folder.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace moxilo::bench
