// Writing a moving picture out when no worker thread can be had: the export runs
// on the interface thread itself and must not wait there for frames composed there.

#include <QImage>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "animation_export.h"
#include "gif_bytes.h"
#include "moxilo/animation/gif_frame_walk.h"
#include "moxilo/app/background_tasks.h"
#include "thread_limit.h"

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

// With an alarm: a hang ends the process by the signal.
int exportWithoutWorkersOutcome() {
    if (!death_test::runAsNobody()) {
        return death_test::failure("cannot drop root");
    }
    alarm(20);
    const death_test::ThreadLimit threads;
    BackgroundTasks tasks;
    AnimationExport exporter(
        tasks,
        [](const QImage& boxFrame) { return boxFrame.convertToFormat(QImage::Format_RGB32); },
        nullptr);
    threads.none();
    int frames = -1;
    exporter.start(twoFrames(), QSize(8, 8), [&frames](const ExportedGif& exported) {
        animation::GifFrameWalk walk(exported.bytes);
        frames = 0;
        while (walk.next()) {
            ++frames;
        }
    });
    return frames == 2 ? 0 : death_test::failure("the GIF was not written whole");
}

TEST(AnimationExportDeathTest, WithoutAWorkerTheExportIsWrittenOnTheInterfaceThread) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(exportWithoutWorkersOutcome()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace moxilo::app
