// Writing a moving picture out when no worker thread can be had: the export runs
// on the interface thread itself and must not wait there for frames composed there.

#include <QImage>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "animation_export.h"
#include "gif_bytes.h"
#include "moxilo/animation/gif_frame_walk.h"
#include "moxilo/app/background_tasks.h"

namespace moxilo::app {
namespace {

using animation::testing::GifBytes;
using animation::testing::RawImage;

QByteArray twoFrames() {
    const auto frame = [](std::uint8_t index) {
        return RawImage{0, 0, 2, 2, std::vector<std::uint8_t>(4, index), false, {}};
    };
    return GifBytes()
        .screen(2, 2, {0xFFFF0000, 0xFF0000FF})
        .control(1, 5)
        .image(frame(0))
        .control(1, 5)
        .image(frame(1))
        .trailer()
        .bytes();
}

// Threads cannot be made once the user's thread limit is zero; root ignores that
// limit, so this runs as nobody, in a process of its own, with an alarm for a hang.
int exportWithoutWorkersOutcome() {
    const auto fail = [](const char* what) {
        std::fprintf(stderr, "%s\n", what);
        return 1;
    };
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
        return fail("cannot drop root");
    }
    alarm(20);
    rlimit limit{};
    getrlimit(RLIMIT_NPROC, &limit);
    const rlimit none{.rlim_cur = 0, .rlim_max = limit.rlim_max};
    BackgroundTasks tasks;
    AnimationExport exporter(
        tasks,
        [](const QImage& boxFrame) { return boxFrame.convertToFormat(QImage::Format_RGB32); },
        nullptr);
    setrlimit(RLIMIT_NPROC, &none);
    int frames = -1;
    exporter.start(twoFrames(), QSize(8, 8), [&frames](const ExportedGif& exported) {
        animation::GifFrameWalk walk(exported.bytes);
        frames = 0;
        while (walk.next()) {
            ++frames;
        }
    });
    return frames == 2 ? 0 : fail("the GIF was not written whole");
}

TEST(AnimationExportDeathTest, WithoutAWorkerTheExportIsWrittenOnTheInterfaceThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(exportWithoutWorkersOutcome()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace moxilo::app
