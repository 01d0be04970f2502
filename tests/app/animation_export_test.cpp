// Writing a moving picture out when no worker thread can be had: the export is
// refused with the reason, never run on the interface thread, where it would
// hold the window for as long as its frames take.

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "animation_export.h"
#include "gif_bytes.h"
#include "main_window.h"
#include "moxilo/app/background_tasks.h"
#include "picture_output.h"
#include "picture_player.h"
#include "program_wiring.h"
#include "shown_picture.h"
#include "thread_limit.h"
#include "widgets/picture_box.h"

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
    bool delivered = false;
    if (exporter.start(twoFrames(), QSize(8, 8),
                       [&delivered](const ExportedGif& /*exported*/) { delivered = true; })) {
        return death_test::failure("an export with no worker was taken");
    }
    return delivered ? death_test::failure("a refused export delivered a GIF") : 0;
}

TEST(AnimationExportDeathTest, WithoutAWorkerTheExportIsRefusedAndNothingRunsHere) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(exportWithoutWorkersOutcome()), ::testing::ExitedWithCode(0), "");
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
    PictureOutput& output = *wireWindow(window).output;
    PictureBox* box = window.controls().pictureBox;
    auto* player = new PicturePlayer(box, playing, &window);
    output.exportAnimationsOf(*player, writing);
    const QByteArray gif = twoFrames();
    player->show(shownPictureOf(QImage::fromData(gif), gif, box->size()));
    // Qt paints with threads of its own, which it makes on the first paint.
    static_cast<void>(output.finishedPicture());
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
        said << failure.front().toString();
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
