// One export measured from inside: writes `frames` composed frames into `path`, then prints
// the resident memory it held before the export and the most it held during it (VmRSS, and
// VmHWM reset just before the export), in KiB. Run by exportPeakMemory, one process per run.
//   moxilo_bench_animation_export <frames> <path>

#include <QFile>
#include <QGuiApplication>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

#include "composed_frames.h"
#include "moxilo/animation/gif_writer.h"

namespace {

long statusFieldKiB(std::string_view name) {
    std::ifstream status("/proc/self/status");
    for (std::string field; status >> field;) {
        long kib = 0;
        if (field == name && status >> kib) {
            return kib;
        }
    }
    return -1;
}

bool resetPeak() {
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    clearRefs.flush();
    return clearRefs.good();
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const QGuiApplication application(argc, argv);
    if (argc != 3) {
        return 2;
    }
    const int frames = std::stoi(argv[1]);
    const moxilo::bench::ComposedFrames source;
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::WriteOnly) || !resetPeak()) {
        return 1;
    }
    const long startKiB = statusFieldKiB("VmRSS:");
    moxilo::animation::GifWriter writer;
    moxilo::animation::GifWriteSettings settings;
    settings.size = QSize(280, 220);
    settings.loopCount = 0;
    settings.frameTotal = frames;
    bool ok = writer.begin(file, settings).ok();
    for (int i = 0; i < frames && ok; ++i) {
        ok = writer.addFrame(source.frame(i), 100).ok();
    }
    ok = ok && writer.finish().ok();
    std::printf("%ld %ld\n", startKiB, statusFieldKiB("VmHWM:"));
    return ok ? 0 : 1;
}
