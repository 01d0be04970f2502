// Writing a moving picture out: the frames playback already composed are written
// as they are; when no worker thread can be had the export is refused with the
// reason, never run on the interface thread, where it would hold the window for
// as long as its frames take.

#include <QFile>
#include <QImage>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <vector>

#include "gif_bytes.h"
#include "moxilo/animation/gif_frame_walk.h"
#include "moxilo/app/background_tasks.h"
#include "moxilo/gui_test/wait.h"
#include "picture_io/animation_export.h"
#include "picture_io/picture_output.h"
#include "picture_io/picture_player.h"
#include "start/program_wiring.h"
#include "thread_limit.h"
#include "widgets/picture_box.h"
#include "window/main_window.h"
#include "window/status_line.h"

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

// The frames playback composed are what is written, with their delays: the GIF is not
// walked again (its own frames are of other colours).
TEST(AnimationExportTest, FramesPlaybackComposedAreWrittenAsTheyAre) {
    BackgroundTasks tasks;
    AnimationExport exporter(tasks, nullptr);
    const auto filled = [](QRgb colour) {
        QImage frame(8, 8, QImage::Format_RGB32);
        frame.fill(colour);
        return frame;
    };
    const std::vector<pictures::PlayedFrame> played = {{filled(0xFF00FF00), 50},
                                                       {filled(0xFFFFFF00), 70}};
    QImage beneath(8, 8, QImage::Format_RGB32);
    beneath.fill(Qt::white);
    QImage above(8, 8, QImage::Format_ARGB32_Premultiplied);
    above.fill(Qt::transparent);
    std::optional<ExportedGif> exported;
    ASSERT_TRUE(exporter.start(
        twoFrames(), {beneath, above, QRect(0, 0, 8, 8), QSize(8, 8)},
        [&exported](const ExportedGif& gif) { exported = gif; }, played));
    ASSERT_TRUE(gui_test::waitUntil([&] { return exported.has_value(); }));
    animation::GifFrameWalk walk(exported->bytes);
    for (const pictures::PlayedFrame& frame : played) {
        ASSERT_TRUE(walk.next());
        EXPECT_EQ(walk.frame().pixel(4, 4), frame.image.pixel(4, 4));
        EXPECT_EQ(walk.delayMs(), frame.delayMs);
    }
    EXPECT_FALSE(walk.next());
}

// With an alarm: a hang ends the process by the signal.
int exportWithoutWorkersOutcome() {
    if (!death_test::runAsNobody()) {
        return death_test::failure("cannot drop root");
    }
    alarm(20);
    const death_test::ThreadLimit threads;
    BackgroundTasks tasks;
    AnimationExport exporter(tasks, nullptr);
    threads.none();
    bool delivered = false;
    QImage beneath(8, 8, QImage::Format_RGB32);
    beneath.fill(Qt::white);
    QImage above(8, 8, QImage::Format_ARGB32_Premultiplied);
    above.fill(Qt::transparent);
    if (exporter.start(twoFrames(), {beneath, above, QRect(0, 0, 8, 8), QSize(8, 8)},
                       [&delivered](const ExportedGif& /*exported*/) { delivered = true; })) {
        return death_test::failure("an export with no worker was taken");
    }
    return delivered ? death_test::failure("a refused export delivered a GIF") : 0;
}

TEST(AnimationExportDeathTest, WithoutAWorkerTheExportIsRefusedAndNothingRunsHere) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(exportWithoutWorkersOutcome()), ::testing::ExitedWithCode(0), "");
}

// Qt paints large areas on its global pool's threads and waits for them for
// good when one cannot be made: one thread made now, kept and never joined by
// another, lets painting go on once no thread can be made.
void keepOnePaintingThread() {
    QThreadPool& pool = *QThreadPool::globalInstance();
    pool.setMaxThreadCount(1);
    pool.setExpiryTimeout(-1);
    QSemaphore started;
    pool.start([&started] { started.release(); });
    started.acquire();  // not waitForDone(), which ends the pool's threads
}

// The window's save, copy and drag of a moving picture, with workers for its
// playback but none to be had for its output.
int outputWithoutWorkersOutcome() {
    if (!death_test::runAsNobody()) {
        return death_test::failure("cannot drop root");
    }
    alarm(20);
    const death_test::ThreadLimit threads;
    BackgroundTasks playing;
    BackgroundTasks writing;
    const QTemporaryDir folder;
    MainWindow window;
    const WindowParts parts = wireWindow(window, &writing);
    PictureOutput& output = *parts.output;
    PictureBox* box = window.controls().pictureBox;
    new PicturePlayer(box, *parts.stage, playing, &window);
    const QByteArray gif = twoFrames();
    parts.stage->show(pictures::shownPictureOf(QImage::fromData(gif), gif, box->size()));
    keepOnePaintingThread();
    threads.none();
    if (!output.moving()) {
        return death_test::failure("the picture does not move");
    }
    QSignalSpy failures(&output, &PictureOutput::failed);
    const QString path = folder.filePath(QStringLiteral("out.gif"));
    output.saveGifTo(path);
    output.copy();
    const QStringList expected{QStringLiteral("保存失败：无法开启后台线程"),
                               QStringLiteral("复制失败：无法开启后台线程")};
    QStringList said;
    for (const QList<QVariant>& failure : failures) {
        said << failureText(failure.front().value<Failure>());
    }
    if (said != expected) {
        std::fprintf(stderr, "said: %s\n", qPrintable(said.join(QLatin1Char('|'))));
        return death_test::failure("the refusals were not said as expected");
    }
    return QFile::exists(path) ? death_test::failure("a file was written") : 0;
}

TEST(AnimationExportDeathTest, WithoutAWorkerSaveAndCopySayWhyNoGifIsWritten) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(outputWithoutWorkersOutcome()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace moxilo::app
