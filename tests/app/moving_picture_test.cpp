// Pictures that move: GIFs of more than one frame play in the picture box with
// their own delays and loop count, can be paused, and fall back to a still with
// the reason on the progress bar when they pass a limit or are damaged.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "editing/edit_history.h"
#include "frame_psnr.h"
#include "gif_bytes.h"
#include "moxilo/animation/gif_frame_walk.h"
#include "moxilo/animation/gif_limits.h"
#include "moxilo/app/background_tasks.h"
#include "moxilo/captions/caption_look.h"
#include "moxilo/export/frame_layers.h"
#include "moxilo/gui_test/wait.h"
#include "moxilo/loopback/socket.h"
#include "moxilo/pictures/boxed_frames.h"
#include "moxilo/pictures/frame_playback.h"
#include "moxilo/pictures/picture_stage.h"
#include "moxilo/pictures/shown_picture.h"
#include "moxilo/test_pictures/encoded_picture.h"
#include "picture_io/picture_drag.h"
#include "picture_io/picture_intake.h"
#include "picture_io/picture_output.h"
#include "picture_io/picture_player.h"
#include "start/program_wiring.h"
#include "webp_bytes.h"
#include "widgets/picture_box.h"
#include "widgets/progress_meter.h"
#include "widgets/transparent_label.h"
#include "window/main_window.h"
#include "window/status_line.h"

namespace moxilo::app {
namespace {

using animation::testing::movingGif;
using animation::testing::primaryColours;
using animation::testing::tinyFrames;
using pictures::ShownPicture;

// Opaque colours as QRgb, alpha 0xFF included, so they compare equal to QImage::pixel results from
// RGB32 pictures; the limit test expects the still first frame of tinyFrames to read as kRed.
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kBlue = 0xFF0000FF;

// The program's window with a moving GIF opened from a file.
class PlayingInTheWindowTest : public ::testing::Test {
protected:
    // The site defaults to a fixed loopback address; ExportBesideALoadTest passes one whose port
    // is a listener it owns. The window is shown and exposure awaited so box sizes, pixels and
    // mouse input are real before any test step runs.
    explicit PlayingInTheWindowTest(
        const catalogue::Site& site = catalogue::Site("http://127.0.0.1:1")) {
        wireProgram(window, site, tasks);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Accessors look the parts up on each call instead of caching them, so they always reach the
    // live objects inside the window.
    [[nodiscard]] PictureBox* box() const { return window.controls().pictureBox; }
    [[nodiscard]] PicturePlayer& player() const { return *window.findChild<PicturePlayer*>(); }
    // The pause action is found by its label in either state, because triggering it swaps the
    // label between pausing and resuming; nullptr when neither label is present.
    [[nodiscard]] QAction* pauseAction() const {
        for (QAction* action : window.findChildren<QAction*>()) {
            if (action->text() == QStringLiteral("暂停播放") ||
                action->text() == QStringLiteral("继续播放")) {
                return action;
            }
        }
        return nullptr;
    }
    // Returns 0 for an empty box; 0 has no alpha, so it never equals kRed, kBlue or a primary
    // colour, and waits for a colour cannot pass early.
    [[nodiscard]] QRgb shownColour() const {
        return box()->picture().isNull() ? 0 : box()->picture().pixel(0, 0);
    }

    // Writes the bytes under `name` in the temporary folder and opens that path through
    // PictureIntake, the same route a user's open takes. The file name matters: the name test
    // expects it, minus extension, as the picture's name. ASSERT_TRUE here only leaves this helper
    // on failure.
    void open(const QByteArray& bytes, const QString& name) {
        const QString path = folder.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        window.findChild<PictureIntake*>()->openFile(path);
    }

    // Members are built in order, so tasks exists before wireProgram hands it to the window and is
    // destroyed after the window.
    BackgroundTasks tasks;
    MainWindow window;
    QTemporaryDir folder;
};

// Three frames with delay 2 each and loop argument 0; the pause below waits 200 ms as ten frames,
// which makes each frame 20 ms.
TEST_F(PlayingInTheWindowTest, FramesTakeTurnsInTheBoxUntilPaused) {
    ASSERT_NE(pauseAction(), nullptr);
    EXPECT_FALSE(pauseAction()->isEnabled()) << "nothing moves yet";
    // Before any picture is open the pause action is disabled, so this checks it becomes enabled
    // only once something moves.
    open(movingGif({2, 2, 2}, 0), QStringLiteral("moving.gif"));
    ASSERT_TRUE(gui_test::waitUntil([this] { return player().moving(); }));
    EXPECT_EQ(box()->picture().size(), box()->size());
    EXPECT_TRUE(pauseAction()->isEnabled());

    // The spy counts frames and the lambda records the box's colour after each one; colours starts
    // with the frame already shown, so four signals give five colours and four transitions.
    QSignalSpy frames(&player(), &PicturePlayer::frameShown);
    std::vector<QRgb> colours{shownColour()};
    QObject::connect(&player(), &PicturePlayer::frameShown,
                     [&] { colours.push_back(shownColour()); });
    ASSERT_TRUE(gui_test::waitUntil([&] { return frames.size() >= 4; }));
    const std::vector<QRgb> order = primaryColours();
    // Each colour must be followed by the next entry of primaryColours, wrapping: from index 2, (2
    // + 1) % 3 = 0, so the third frame is followed by the first again.
    for (std::size_t i = 0; i + 1 < colours.size(); ++i) {
        const auto at = std::ranges::find(order, colours[i]) - order.begin();
        EXPECT_EQ(colours[i + 1], order[(at + 1) % 3]) << "frames play in order, looping";
    }

    // After pausing, both the signal count and the pixel must stay put for the wait; checking only
    // one could miss a frame drawn without a signal, or a signal without a new frame.
    pauseAction()->trigger();
    EXPECT_EQ(pauseAction()->text(), QStringLiteral("继续播放"));
    const QRgb pausedOn = shownColour();
    const qsizetype shownBefore = frames.size();
    QTest::qWait(200);  // ten frames' time
    EXPECT_EQ(frames.size(), shownBefore);
    EXPECT_EQ(shownColour(), pausedOn);

    // Resuming must both restore the pause label and produce new frames beyond the count frozen
    // while paused.
    pauseAction()->trigger();
    EXPECT_EQ(pauseAction()->text(), QStringLiteral("暂停播放"));
    EXPECT_TRUE(gui_test::waitUntil([&] { return frames.size() > shownBefore; }));
}

// Opening a still after a moving picture must end playback: the action is disabled, no frame
// signal arrives within 100 ms, and the still's blue stays in the box.
TEST_F(PlayingInTheWindowTest, AStillAfterAMovingPictureStopsIt) {
    open(movingGif({2, 2}, 0), QStringLiteral("moving.gif"));
    ASSERT_TRUE(gui_test::waitUntil([this] { return player().moving(); }));
    QImage blue(5, 5, QImage::Format_RGB32);
    blue.fill(kBlue);
    open(test_pictures::encodedPicture(blue, "PNG"), QStringLiteral("still.png"));
    ASSERT_TRUE(gui_test::waitUntil([this] { return !player().moving(); }));
    EXPECT_FALSE(pauseAction()->isEnabled());
    // The spy is created only after playback has stopped, so any frame it records would be a late
    // frame drawn over the still.
    QSignalSpy frames(&player(), &PicturePlayer::frameShown);
    QTest::qWait(100);
    EXPECT_EQ(frames.size(), 0);
    EXPECT_EQ(shownColour(), kBlue);
}

// Undo must both stop playback and restore the earlier blue still; redo must bring the GIF back
// moving.
TEST_F(PlayingInTheWindowTest, TakingBackAMovingPictureStopsItAndShowsThePictureBefore) {
    QImage blue(5, 5, QImage::Format_RGB32);
    blue.fill(kBlue);
    open(test_pictures::encodedPicture(blue, "PNG"), QStringLiteral("still.png"));
    ASSERT_TRUE(gui_test::waitUntil([this] { return shownColour() == kBlue; }));
    open(movingGif({2, 2}, 0), QStringLiteral("moving.gif"));
    ASSERT_TRUE(gui_test::waitUntil([this] { return player().moving(); }));

    // Undo and redo go straight to the window's QUndoStack, as the edit menu would, without going
    // through any menu.
    QUndoStack& history = window.findChild<EditHistory*>()->mutableStack();
    history.undo();
    ASSERT_TRUE(gui_test::waitUntil([this] { return !player().moving(); }))
        << "the GIF would draw its next frame over the picture";
    // This spy stays alive through redo, so after redo it counts only frames of the returned GIF,
    // starting from zero.
    QSignalSpy frames(&player(), &PicturePlayer::frameShown);
    QTest::qWait(100);  // five frames' time
    EXPECT_EQ(frames.size(), 0);
    EXPECT_EQ(shownColour(), kBlue);

    history.redo();
    ASSERT_TRUE(gui_test::waitUntil([this] { return player().moving(); }))
        << "the GIF comes back moving";
    EXPECT_TRUE(gui_test::waitUntil([&] { return frames.size() >= 2; }));
}

// One frame more than animation::kMaxFrames is the smallest input past the frame limit; the
// picture must still appear, as its first frame, with playback off.
TEST_F(PlayingInTheWindowTest, AGifPastALimitShowsItsFirstFrameStillAndSaysWhy) {
    open(tinyFrames(animation::kMaxFrames + 1), QStringLiteral("many.gif"));
    ASSERT_TRUE(gui_test::waitUntil([this] { return !box()->picture().isNull(); }));
    // The reason is read from the progress bar's format text, which must be visible and begin with
    // the limit message's prefix.
    const auto* bar = window.controls().progressBar;
    EXPECT_TRUE(bar->isTextVisible());
    EXPECT_TRUE(bar->format().startsWith(QStringLiteral("动图太大：")))
        << bar->format().toStdString();
    EXPECT_FALSE(player().moving());
    EXPECT_EQ(shownColour(), kRed);
}

// The name comes from the opened file without its extension and must survive frames being redrawn;
// a picture shown through PictureStage without a name gets a fixed label instead.
TEST_F(PlayingInTheWindowTest, AMovingPictureKeepsItsNameOnEveryFrameUntilAnotherIsShown) {
    open(movingGif({2, 2}, 0), QStringLiteral("跳舞猫.gif"));
    ASSERT_TRUE(gui_test::waitUntil([this] { return player().moving(); }));
    QSignalSpy frames(&player(), &PicturePlayer::frameShown);
    ASSERT_TRUE(gui_test::waitUntil([&] { return frames.size() >= 2; }));
    auto& output = *window.findChild<PictureOutput*>();
    EXPECT_EQ(output.pictureName(), u"跳舞猫");

    // A default ShownPicture with only an image set stands for a face click, so the stage must
    // replace the file's name.
    ShownPicture face;  // as a face click shows one
    face.picture = QImage(4, 4, QImage::Format_RGB32);
    window.findChild<pictures::PictureStage*>()->show(face);
    EXPECT_EQ(output.pictureName(), u"表情") << "not the user's any more";
}

// Every frame of `gif`, as composed.
std::vector<QImage> framesOf(const QByteArray& gif, std::vector<int>* delaysMs = nullptr) {
    // Walks the GIF's frames as composed images, each converted to RGB32 so they compare with
    // RGB32 copies. At most 20 frames are taken, so the 200-frame test counts its frames with its
    // own walk instead.
    animation::GifFrameWalk walk(gif);
    std::vector<QImage> frames;
    while (walk.next() && frames.size() < 20) {
        frames.push_back(walk.frame().convertToFormat(QImage::Format_RGB32));
        // Delays are collected only when asked for, one entry per frame kept, in the walk's
        // milliseconds.
        if (delaysMs != nullptr) {
            delaysMs->push_back(walk.delayMs());
        }
    }
    return frames;
}

// An animated WebP plays as a GIF does, and goes out as a GIF of its frames, its delays
// and its plays.
TEST_F(PlayingInTheWindowTest, AMovingWebpPlaysAndIsSavedAsAGif) {
    // Three frames of 70, 200 and 350 ms with 3 plays; the saved GIF must keep those delays
    // exactly and say 2 repeats.
    open(animation::testing::movingWebp({70, 200, 350}, 3, primaryColours()),
         QStringLiteral("sticker.webp"));
    ASSERT_TRUE(gui_test::waitUntil([this] { return player().moving(); }));
    // Waiting for the second primary colour proves the WebP is moving and not just showing its
    // first frame.
    EXPECT_TRUE(gui_test::waitUntil([this] { return shownColour() == primaryColours()[1]; }));
    auto& output = *window.findChild<PictureOutput*>();
    QSignalSpy written(&output, &PictureOutput::gifWritten);
    const QString path = folder.filePath(QStringLiteral("out.gif"));
    // saveGifTo works in the background; gifWritten is the signal that the file is complete before
    // it is read back.
    output.saveGifTo(path);
    ASSERT_TRUE(gui_test::waitUntil([&] { return written.size() == 1; }));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray gif = saved.readAll();
    ASSERT_TRUE(gif.startsWith("GIF89a"));
    std::vector<int> delays;
    const std::vector<QImage> frames = framesOf(gif, &delays);
    EXPECT_EQ(delays, (std::vector<int>{70, 200, 350}));
    ASSERT_EQ(frames.size(), 3U);
    // Each frame is checked at its centre, 140,110 of 280 x 220, with a summed channel difference
    // below 40, which allows for colour reduction in the GIF.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].size(), QSize(280, 220));
        const QColor middle = frames[i].pixelColor(140, 110);
        const QColor expected(primaryColours()[i]);
        EXPECT_LT(std::abs(middle.red() - expected.red()) +
                      std::abs(middle.green() - expected.green()) +
                      std::abs(middle.blue() - expected.blue()),
                  40)
            << "frame " << i;
    }
    // The loop count is read only after the first next(), because the walk reports nullopt before
    // any frame is read.
    animation::GifFrameWalk walk(gif);
    walk.next();
    EXPECT_EQ(walk.loopCount(), 2) << "three plays: two repeats";
}

class MovingOutputTest : public PlayingInTheWindowTest {
protected:
    // Every test of this fixture starts with the source GIF moving and caption text set, so every
    // exported frame should carry a caption over the picture.
    MovingOutputTest() {
        open(source, QStringLiteral("moving.gif"));
        EXPECT_TRUE(gui_test::waitUntil([this] { return player().moving(); }));
        window.controls().caption2TextBox->setText(QStringLiteral("字幕"));
    }

    [[nodiscard]] PictureOutput& output() const { return *window.findChild<PictureOutput*>(); }

    // The still copy of each of the source's frames, as the box would show it.
    [[nodiscard]] std::vector<QImage> stillCopies() const {
        const QImage shown = box()->picture();
        std::vector<QImage> copies;
        for (const QImage& frame : framesOf(source)) {
            box()->setPicture(pictures::boxFrame(frame, box()->size()));
            copies.push_back(output().finishedPicture());
        }
        box()->setPicture(shown);
        return copies;
    }

    // Each exported frame is the still copy of its source frame, up to colour reduction,
    // and carries the caption: it is further from the bare frame than from the copy.
    void expectCaptionedFrames(const QByteArray& exported) const {
        std::vector<int> delays;
        const std::vector<QImage> frames = framesOf(exported, &delays);
        EXPECT_EQ(delays, (std::vector<int>{70, 200, 350}));
        const std::vector<QImage> copies = stillCopies();
        ASSERT_EQ(frames.size(), copies.size());
        for (std::size_t i = 0; i < frames.size(); ++i) {
            ASSERT_EQ(frames[i].size(), QSize(280, 220));
            // The exported frames come from the worker while the copies come from the window, so
            // the same frame must be composed the same way on both sides.
            const double toCopy = animation::psnrDb(copies[i], frames[i]);
            EXPECT_GT(toCopy, 30) << "frame " << i;
            const QImage bare = pictures::boxFrame(framesOf(source)[i], box()->size())
                                    .convertToFormat(QImage::Format_RGB32);
            EXPECT_LT(animation::psnrDb(bare, frames[i]), toCopy - 5)
                << "no caption in frame " << i;
        }
        // A fresh walk answers nullopt for the loop count before next(), so the count comes from
        // the file's first frame.
        EXPECT_EQ(animation::GifFrameWalk(exported).loopCount(), std::nullopt)
            << "read before any frame";
        animation::GifFrameWalk walk(exported);
        walk.next();
        EXPECT_EQ(walk.loopCount(), 2);
    }

    // The still copy that copying gives while the frame of `colour` is on screen: playback
    // pauses on it. Null when that frame did not come round.
    [[nodiscard]] QImage stillCopyWhileShowing(QRgb colour) {
        // Unpauses and polls; when the wanted colour is on screen, pausing inside the predicate
        // freezes that frame before finishedPicture reads it. If the wait times out, a null QImage
        // is returned.
        player().setPaused(false);
        const bool shown = gui_test::waitUntil([&] {
            if (shownColour() != colour) {
                return false;
            }
            player().setPaused(true);
            return true;
        });
        return shown ? output().finishedPicture() : QImage();
    }

    // Delays 7, 20 and 35 with loop argument 2; the exports are expected to hold 70, 200 and 350
    // ms and a loop count of 2.
    const QByteArray source = movingGif({7, 20, 35}, 2);
};

// ctest runs the moving picture's output again with QT_SCALE_FACTOR set: every frame
// stays 280 x 220 at each scale. This tells that the scale asked for is the one in effect.
TEST_F(MovingOutputTest, RunsAtTheScaleFactorAsked) {
    // Without QT_SCALE_FACTOR the expected ratio is 1; with it, the window's ratio must equal the
    // value asked for, so the other outputs really run at that scale.
    const QString asked = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(window.devicePixelRatio(), asked.toDouble());
}

// Counts the distinct pixel values by visiting every pixel; a GIF frame holds at most 256 colours,
// so a count at or under 256 means no reduction is needed.
std::size_t distinctColours(const QImage& image) {
    std::unordered_set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    return colours.size();
}

// Flat frames under a caption need no colour reduction, so the GIF gives back exactly
// what was composed: each frame must be the still copy of that frame, pixel for pixel.
TEST_F(MovingOutputTest, EachExportedFrameIsTheStillCopyOfItsFramePixelForPixel) {
    // Each copy is taken while its own frame is paused on screen, so it is the window's own still
    // for that frame.
    std::vector<QImage> copies;
    for (std::size_t i = 0; i < 3; ++i) {
        copies.push_back(stillCopyWhileShowing(primaryColours()[i]));
        ASSERT_FALSE(copies.back().isNull()) << "frame " << i << " never came round";
        // With 256 colours or fewer the GIF keeps every pixel, so the check below can demand exact
        // equality instead of PSNR.
        ASSERT_LE(distinctColours(copies.back()), 256U) << "frame " << i << " needs reduction";
    }
    QSignalSpy written(&output(), &PictureOutput::gifWritten);
    const QString path = folder.filePath(QStringLiteral("exact.gif"));
    output().saveGifTo(path);
    ASSERT_TRUE(gui_test::waitUntil([&] { return written.size() == 1; }));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const std::vector<QImage> frames = framesOf(saved.readAll());
    ASSERT_EQ(frames.size(), copies.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i], copies[i].convertToFormat(QImage::Format_RGB32)) << "frame " << i;
    }
}

// Every frame is composed on the worker that writes the GIF: a save is written whole
// while the interface thread handles no event at all, and handed over once it does.
TEST_F(MovingOutputTest, AGifIsWrittenWhileTheInterfaceThreadIsBusy) {
    // Pausing means no frame or other task starts, so tasks.running() counts only this export.
    player().setPaused(true);  // nothing else is started meanwhile
    QSignalSpy written(&output(), &PictureOutput::gifWritten);
    const QString path = folder.filePath(QStringLiteral("busy.gif"));
    output().saveGifTo(path);
    // The interface thread sleeps in a loop for up to 20 s without handling events; if the export
    // needed that thread, running() would stay above zero until the deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (tasks.running() > 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // busy, events unhandled
    }
    EXPECT_EQ(tasks.running(), 0U) << "the export waited for the interface thread";
    // Only waitUntil lets events run, which is when the finished export is delivered and
    // gifWritten is sent.
    ASSERT_TRUE(gui_test::waitUntil([&] { return written.size() == 1; }));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    expectCaptionedFrames(saved.readAll());
}

// A frame composed away from the window, between the picture frame's layers, is the still
// copy the window gives with that frame in the box: where the frame is see-through or half
// so, under an outlined and shadowed caption, and under the handles of a selected one.
TEST_F(MovingOutputTest, AFrameComposedBetweenTheLayersIsItsStillCopy) {
    player().setPaused(true);
    // An outline of width 3 with a shadow, a second caption and a selected caption give the layers
    // parts above and around the frame.
    captions::CaptionLook decorated;
    decorated.outlineWidth = 3;
    decorated.shadow = true;
    window.controls().caption2->setLook(decorated);
    window.controls().caption1TextBox->setText(QStringLiteral("好"));
    // Clicking caption2 selects it, so its handles are visible and must appear in both
    // compositions.
    QTest::mouseClick(window.controls().caption2, Qt::LeftButton);
    ASSERT_TRUE(window.controls().handles.front()->isVisible()) << "the caption is selected";
    // From the left: 100 px of opaque colour, 80 px of the same at half alpha, and the rest fully
    // transparent, so opaque, mixed and see-through areas are all compared.
    QImage seeThrough(box()->size(), QImage::Format_ARGB32_Premultiplied);
    seeThrough.fill(Qt::transparent);
    {
        QPainter painter(&seeThrough);
        painter.fillRect(QRect(0, 0, 100, 220), QColor(0, 128, 255));
        painter.fillRect(QRect(100, 0, 80, 220), QColor(0, 128, 255, 128));
    }
    // The layers are taken once, with the box's size, and reused for both frames, as an export
    // composes many frames between the same layers.
    const exporting::FrameLayers layers =
        exporting::takeFrameLayers(*window.controls().pictureFrame, *box(), box()->size());
    for (const QImage& frame :
         {seeThrough, pictures::boxFrame(framesOf(source).at(1), box()->size())}) {
        box()->setPicture(frame);
        // For each frame, composeFrame away from the window must equal finishedPicture with that
        // frame in the box, pixel for pixel.
        EXPECT_EQ(exporting::composeFrame(layers, frame), output().finishedPicture());
    }
}

TEST_F(MovingOutputTest, SavedGifHoldsEveryFrameCaptionedWithTheSourcesDelaysAndLoops) {
    QSignalSpy written(&output(), &PictureOutput::gifWritten);
    // One progressed signal per exported frame, so the three-frame source must give exactly 3.
    QSignalSpy progress(&output(), &PictureOutput::progressed);
    const QString path = folder.filePath(QStringLiteral("out.gif"));
    output().saveGifTo(path);
    ASSERT_TRUE(gui_test::waitUntil([&] { return written.size() == 1; }));
    EXPECT_EQ(progress.size(), 3);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    expectCaptionedFrames(saved.readAll());
}

TEST_F(MovingOutputTest, CopyOffersTheAnimationItsFileAndTheFrameOnScreen) {
    QSignalSpy written(&output(), &PictureOutput::gifWritten);
    // Pausing keeps the frame that copy() takes as its still equal to what finishedPicture returns
    // at the end.
    player().setPaused(true);  // the frame on screen stays the one copied
    output().copy();
    // The still is on the clipboard at once, while the GIF arrives only when gifWritten is sent.
    EXPECT_FALSE(QApplication::clipboard()->image().isNull()) << "the still at once";
    ASSERT_TRUE(gui_test::waitUntil([&] { return written.size() == 1; }));
    const QMimeData* offer = QApplication::clipboard()->mimeData();
    ASSERT_NE(offer, nullptr);
    // PNG is among the picture's formats, which the platform lists on X11.
    for (const char* type : {"image/gif", "text/uri-list", "image/bmp"}) {
        EXPECT_TRUE(offer->hasFormat(QString::fromLatin1(type))) << type;
    }
    EXPECT_TRUE(offer->hasImage());
    const QByteArray gif = offer->data(QStringLiteral("image/gif"));
    expectCaptionedFrames(gif);
    // The offered URL must point at a .gif file whose bytes equal the image/gif data.
    ASSERT_EQ(offer->urls().size(), 1);
    EXPECT_TRUE(offer->urls().front().toLocalFile().endsWith(QStringLiteral(".gif")));
    QFile file(offer->urls().front().toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), gif);
    // The PNG data must decode to the frame on screen, compared in RGB32 to ignore format
    // differences.
    const QImage onScreen = QImage::fromData(offer->data(QStringLiteral("image/png")));
    EXPECT_EQ(onScreen.convertToFormat(QImage::Format_RGB32),
              output().finishedPicture().convertToFormat(QImage::Format_RGB32))
        << "the frame on screen";
}

// A site that takes the connection and never answers: a page load stays on its way.
class SilentSite {
protected:
    // A loopback socket that listens; the shown code never accepts on it or answers, so requests
    // stay open.
    const loopback::Socket listener = loopback::listenOnLoopback();
};

// SilentSite is listed first among the bases, so its listener is built before
// PlayingInTheWindowTest's constructor needs its port.
class ExportBesideALoadTest : protected SilentSite, public PlayingInTheWindowTest {
protected:
    // The site's URL uses the listener's port, so a load button press sends a request that never
    // ends.
    ExportBesideALoadTest()
        : PlayingInTheWindowTest(catalogue::Site("http://127.0.0.1:" +
                                                 std::to_string(loopback::localPort(listener)))) {}

    // The bar's position once a GIF of the picture is written.
    int barAfterExport() {
        // Saves a GIF, waits for gifWritten, then reads the bar's position; the spy lives only for
        // this call, so earlier saves are not counted.
        auto& output = *window.findChild<PictureOutput*>();
        QSignalSpy written(&output, &PictureOutput::gifWritten);
        output.saveGifTo(folder.filePath(QStringLiteral("out.gif")));
        EXPECT_TRUE(gui_test::waitUntil([&] { return written.size() == 1; }));
        return window.controls().progressBar->position();
    }
};

TEST_F(ExportBesideALoadTest, APageLoadOnItsWayKeepsTheBarFromTheExport) {
    open(movingGif({7, 20, 35}, 2), QStringLiteral("moving.gif"));
    ASSERT_TRUE(gui_test::waitUntil([this] { return player().moving(); }));
    // With no load the bar ends full after the export.
    EXPECT_EQ(barAfterExport(), ProgressMeter::kFullPosition) << "no load: the export's bar";

    // The load goes to the silent site, so it stays running during the export and the bar must
    // show the load's position, not the export's full bar.
    QTest::mouseClick(window.controls().loadButton, Qt::LeftButton);
    ASSERT_TRUE(window.findChild<StatusLine*>()->loadRunning()) << "the load is on its way";
    EXPECT_LT(barAfterExport(), ProgressMeter::kFullPosition) << "the load's ticks only";
}

// The save dialog as the user meets it: its filters and the one chosen, then
// the name typed and accepted in the test's folder.
struct SaveDialogSeen {
    QStringList filters;
    QString chosen;
};

// The dialog runs inside saveWithDialog, so a 10 ms timer, served by that call's event loop, finds
// the visible QFileDialog, records its filters, types the name in its folder and presses Return.
// If the dialog is still open after Return it is rejected, so the call returns. Fields stay empty
// if no dialog was seen.
SaveDialogSeen saveThroughTheDialog(PictureOutput& output, const QString& folder,
                                    const QString& typed) {
    SaveDialogSeen seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (dialog == nullptr || !dialog->isVisible()) {
                continue;
            }
            // Stopping first keeps the timer from handling the same dialog twice while keyClick
            // runs events.
            poll.stop();
            seen = {dialog->nameFilters(), dialog->selectedNameFilter()};
            dialog->setDirectory(folder);
            // The line edit is found by its object name in Qt's own file dialog widget, not
            // through a native dialog.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setText(typed);
            QTest::keyClick(name, Qt::Key_Return);
            if (dialog->isVisible()) {
                dialog->reject();
            }
        }
    });
    poll.start();
    output.saveWithDialog();
    return seen;
}

TEST_F(MovingOutputTest, TheSaveDialogOffersGifChosenAndWritesIt) {
    QSignalSpy written(&output(), &PictureOutput::gifWritten);
    const SaveDialogSeen seen =
        saveThroughTheDialog(output(), folder.path(), QStringLiteral("saved"));
    // A moving picture offers four filters with the GIF filter chosen; the typed name without an
    // extension must be saved as saved.gif with the source's three frames.
    EXPECT_EQ(seen.filters.size(), 4);
    EXPECT_TRUE(seen.filters.contains(QStringLiteral("GIF 动图 (*.gif)")));
    EXPECT_EQ(seen.chosen, QStringLiteral("GIF 动图 (*.gif)"));
    ASSERT_TRUE(gui_test::waitUntil([&] { return written.size() == 1; }));
    QFile saved(folder.filePath(QStringLiteral("saved.gif")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(framesOf(saved.readAll()).size(), 3U);
}

TEST_F(PlayingInTheWindowTest, TheSaveDialogOfAStillOffersNoGif) {
    QImage blue(5, 5, QImage::Format_RGB32);
    blue.fill(kBlue);
    open(test_pictures::encodedPicture(blue, "PNG"), QStringLiteral("still.png"));
    ASSERT_TRUE(gui_test::waitUntil([this] { return shownColour() == kBlue; }));
    const SaveDialogSeen seen = saveThroughTheDialog(*window.findChild<PictureOutput*>(),
                                                     folder.path(), QStringLiteral("still-out"));
    // A still offers three filters, PNG is chosen, and the typed name gains .png.
    EXPECT_EQ(seen.filters.size(), 3);
    EXPECT_EQ(seen.chosen, QStringLiteral("PNG 图片 (*.png)"));
    EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("still-out.png"))));
}

// A save is never overtaken: a copy made at once of the same long GIF shares its
// export, and both get the GIF.
TEST_F(PlayingInTheWindowTest, ALongGifSavedAndAtOnceCopiedIsWrittenForBoth) {
    // 200 frames of delay 2 make the export long enough for copy() to start while the save is
    // running.
    constexpr int kFrames = 200;
    open(movingGif(std::vector<int>(kFrames, 2), 0), QStringLiteral("long.gif"));
    ASSERT_TRUE(gui_test::waitUntil([this] { return player().moving(); }));
    auto& output = *window.findChild<PictureOutput*>();
    QSignalSpy written(&output, &PictureOutput::gifWritten);
    QSignalSpy failures(&output, &PictureOutput::failed);
    QSignalSpy progress(&output, &PictureOutput::progressed);
    const QString path = folder.filePath(QStringLiteral("long-saved.gif"));
    output.saveGifTo(path);
    output.copy();
    // The wait ends on two gifWritten signals, one for the save and one for the copy, or on the
    // first failure; it gets 60 s for the 200 frames.
    ASSERT_TRUE(gui_test::waitUntil([&] { return written.size() == 2 || !failures.isEmpty(); },
                                    std::chrono::seconds(60)));
    EXPECT_TRUE(failures.isEmpty()) << failures.front().front().toString().toStdString();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << "the save was dropped";
    const QByteArray gif = saved.readAll();
    // Frames are counted with a walk of its own, as framesOf stops at 20.
    animation::GifFrameWalk walk(gif);
    int frames = 0;
    while (walk.next()) {
        ++frames;
    }
    EXPECT_EQ(frames, kFrames);
    EXPECT_EQ(QApplication::clipboard()->mimeData()->data(QStringLiteral("image/gif")), gif);
    // 200 progressed signals show one export of 200 frames served both requests; two exports would
    // give 400.
    EXPECT_EQ(progress.size(), kFrames) << "one export for both";
}

// A drag out of the picture box while the picture moves, started by real
// pointer input. The offscreen platform ends a drag as soon as it begins, so
// what a receiver would see during a longer drag is read, and waited for,
// while the drag is announced.
class MovingDragTest : public MovingOutputTest {
protected:
    // Pausing here keeps the frame on screen the one dragged, for the whole test.
    MovingDragTest() { player().setPaused(true); }  // the frame on screen stays the one dragged

    // What a receiver reads of the drag's data at one moment.
    struct Offered {
        QStringList formats;
        QByteArray gif;
        QByteArray png;
        QList<QUrl> urls;
    };
    static Offered read(const QMimeData& offered) {
        return {offered.formats(), offered.data(QStringLiteral("image/gif")),
                offered.data(QStringLiteral("image/png")), offered.urls()};
    }

    // Returns empty bytes when the URL's file cannot be opened, so a missing file fails the byte
    // comparison instead of throwing.
    static QByteArray fileBytes(const QUrl& url) {
        QFile file(url.toLocalFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Presses on the picture and moves past the drag distance; `during` runs
    // while the drag's data is offered.
    void dragOut(const std::function<void(const QMimeData&)>& during) {
        // The handler is connected only for this drag and disconnected afterwards, so a later drag
        // never calls a lambda whose captured locals are gone.
        const QMetaObject::Connection started =
            QObject::connect(window.findChild<PictureDrag*>(), &PictureDrag::dragStarted, during);
        QWindow* handle = window.windowHandle();
        // The press is 20 px inside the picture frame's top left; the move of 40 px goes past the
        // drag distance, starting a drag from real pointer input.
        const QPoint from = window.controls().pictureFrame->geometry().topLeft() + QPoint(20, 20);
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        QTest::mouseMove(handle, from + QPoint(40, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(40, 0));
        QObject::disconnect(started);
    }

    // Runs `during` in a drag once its GIF has arrived.
    void dragOutOnceTheGifArrives(const std::function<void(const QMimeData&)>& during) {
        // Waiting inside the dragStarted handler lets events run while the drag is announced, so
        // the export's GIF can arrive in the offered data. A failed ASSERT returns only from the
        // lambda, skipping during.
        dragOut([&during](const QMimeData& offered) {
            ASSERT_TRUE(gui_test::waitUntil([&offered] {
                return !offered.data(QStringLiteral("image/gif")).isEmpty();
            })) << "the GIF never arrived";
            during(offered);
        });
    }

    // Every export has ended and handed over what it wrote.
    void settle() {
        // All background tasks end first, then posted events are delivered, so whatever an export
        // hands over has reached its receiver.
        ASSERT_TRUE(gui_test::waitUntil([this] { return tasks.running() == 0; }));
        QCoreApplication::sendPostedEvents();
    }
};

TEST_F(MovingDragTest, OffersTheGifFromTheStartAndHoldsItAndItsFileOnceWritten) {
    std::optional<Offered> atStart;
    std::optional<Offered> written;
    // The first drag reads its data at the start; the second waits for its GIF, so both the list
    // offered up front and the data once written are seen.
    dragOut([&](const QMimeData& offered) { atStart = read(offered); });
    dragOutOnceTheGifArrives([&](const QMimeData& offered) { written = read(offered); });
    ASSERT_TRUE(atStart.has_value()) << "no drag started";
    // The receiver sees the list at the start only.
    for (const char* type : {"image/gif", "text/uri-list", "image/png"}) {
        EXPECT_TRUE(atStart->formats.contains(QString::fromLatin1(type))) << type;
    }
    // At the start the GIF entry is already listed but empty, and the URL points at a .png file
    // with the PNG bytes.
    EXPECT_EQ(atStart->gif, QByteArray()) << "no GIF before it is written";
    ASSERT_EQ(atStart->urls.size(), 1);
    EXPECT_TRUE(atStart->urls.front().toLocalFile().endsWith(QStringLiteral(".png")));
    EXPECT_EQ(fileBytes(atStart->urls.front()), atStart->png);

    ASSERT_TRUE(written.has_value());
    // Once the GIF arrives the format list stays the same, and the URL now names a .gif file
    // called after the picture.
    EXPECT_EQ(written->formats, atStart->formats);
    expectCaptionedFrames(written->gif);
    ASSERT_EQ(written->urls.size(), 1);
    const QFileInfo gifFile(written->urls.front().toLocalFile());
    EXPECT_EQ(gifFile.fileName(),
              QString::fromStdU16String(output().pictureName()) + QStringLiteral(".gif"));
    EXPECT_EQ(fileBytes(written->urls.front()), written->gif);
    EXPECT_EQ(QImage::fromData(written->png, "PNG").convertToFormat(QImage::Format_RGB32),
              output().finishedPicture().convertToFormat(QImage::Format_RGB32))
        << "the frame on screen, for programs that take stills";
}

// The export is shared: the later of a drag and a copy gets the GIF, and the
// earlier keeps offering its still whole.
TEST_F(MovingDragTest, TheLaterOfADragAndACopyGetsTheGifAndTheEarlierKeepsItsStill) {
    QSignalSpy copied(&output(), &PictureOutput::gifWritten);
    std::optional<Offered> overtaken;
    // A copy started during the drag overtakes it: the copy's GIF arrives, and after settle the
    // drag's data still has no GIF but keeps its PNG file and bytes.
    dragOut([&](const QMimeData& offered) {
        output().copy();
        ASSERT_TRUE(gui_test::waitUntil([&] { return copied.size() == 1; }));
        settle();
        overtaken = read(offered);
    });
    ASSERT_TRUE(overtaken.has_value());
    EXPECT_EQ(overtaken->gif, QByteArray());
    EXPECT_FALSE(QImage::fromData(overtaken->png, "PNG").isNull());
    ASSERT_EQ(overtaken->urls.size(), 1);
    EXPECT_TRUE(overtaken->urls.front().toLocalFile().endsWith(QStringLiteral(".png")));
    EXPECT_EQ(fileBytes(overtaken->urls.front()), overtaken->png);
    expectCaptionedFrames(QApplication::clipboard()->mimeData()->data(QStringLiteral("image/gif")));

    // The order is then turned round: a drag after a copy gets the GIF, and the copy keeps only
    // its 280 x 220 still, with gifWritten still counted once.
    output().copy();
    std::optional<Offered> latest;
    dragOutOnceTheGifArrives([&](const QMimeData& offered) { latest = read(offered); });
    ASSERT_TRUE(latest.has_value());
    expectCaptionedFrames(latest->gif);
    settle();
    EXPECT_EQ(copied.size(), 1) << "the overtaken copy wrote a GIF";
    const QMimeData* pasted = QApplication::clipboard()->mimeData();
    EXPECT_FALSE(pasted->hasFormat(QStringLiteral("image/gif")));
    EXPECT_EQ(QImage::fromData(pasted->data(QStringLiteral("image/png"))).size(), QSize(280, 220))
        << "the still copy stays";
}

// The drag's data goes with the drag: a GIF that arrives after it writes nothing.
TEST_F(MovingDragTest, AGifArrivingAfterTheDragEndedIsLetGo) {
    std::optional<Offered> atStart;
    // After the drag ends and every task settles, the folder of the drag's PNG must hold that one
    // file, so no GIF was written for the ended drag.
    dragOut([&](const QMimeData& offered) { atStart = read(offered); });
    ASSERT_TRUE(atStart.has_value());
    settle();
    ASSERT_EQ(atStart->urls.size(), 1);
    const QFileInfo png(atStart->urls.front().toLocalFile());
    EXPECT_EQ(png.dir().entryList(QDir::Files), QStringList(png.fileName()));
}

TEST_F(MovingDragTest, AStillShownAfterItDragsAsAStill) {
    QImage blue(5, 5, QImage::Format_RGB32);
    blue.fill(kBlue);
    open(test_pictures::encodedPicture(blue, "PNG"), QStringLiteral("still.png"));
    // Once a still replaces the moving picture, a drag offers only PNG and URL list, in that
    // order, and starts no export.
    ASSERT_TRUE(gui_test::waitUntil([this] { return !player().moving(); }));
    std::optional<Offered> offered;
    dragOut([&](const QMimeData& data) { offered = read(data); });
    ASSERT_TRUE(offered.has_value());
    EXPECT_EQ(offered->formats,
              (QStringList{QStringLiteral("image/png"), QStringLiteral("text/uri-list")}));
    EXPECT_EQ(tasks.running(), 0) << "nothing is exported";
}

// What the user may do while a save of the moving picture is on its way.
class ASaveIsNeverDroppedTest;
// One parameter of the save test: a name for the test's label and an action run while the save is
// on its way.
struct WhileSaving {
    const char* name;
    void (*act)(ASaveIsNeverDroppedTest&);
};

// The wrappers are public because the actions are lambdas outside the fixture, which cannot reach
// its protected helpers.
class ASaveIsNeverDroppedTest : public MovingDragTest,
                                public ::testing::WithParamInterface<WhileSaving> {
public:
    void copy() { output().copy(); }
    void drag() {
        dragOut([](const QMimeData& /*offered*/) {});
    }
    void saveElsewhere() { output().saveGifTo(folder.filePath(QStringLiteral("elsewhere.gif"))); }
    void show(const QByteArray& picture, const QString& name) { open(picture, name); }
};

// The save to saved.gif starts first, then the action; the file must still hold the source's
// captioned frames, delays and loops, even when the action showed another picture.
TEST_P(ASaveIsNeverDroppedTest, TheFileHoldsThePictureTheSaveWasAskedFor) {
    QSignalSpy failures(&output(), &PictureOutput::failed);
    const QString path = folder.filePath(QStringLiteral("saved.gif"));
    output().saveGifTo(path);
    GetParam().act(*this);
    // The wait ends when the file exists or a failure is signalled; settle then lets every export,
    // this one or the action's, end and hand over.
    ASSERT_TRUE(gui_test::waitUntil([&] { return QFile::exists(path) || !failures.isEmpty(); }));
    settle();
    EXPECT_TRUE(failures.isEmpty()) << failures.front().front().toString().toStdString();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << "the save was dropped";
    expectCaptionedFrames(saved.readAll());
}

// The test names come from each parameter's name field, so each case reads as
// Cases/ASaveIsNeverDroppedTest.TheFileHoldsThePictureTheSaveWasAskedFor/Copy and so on.
INSTANTIATE_TEST_SUITE_P(
    Cases, ASaveIsNeverDroppedTest,
    ::testing::Values(WhileSaving{"Copy", [](ASaveIsNeverDroppedTest& test) { test.copy(); }},
                      WhileSaving{"Drag", [](ASaveIsNeverDroppedTest& test) { test.drag(); }},
                      WhileSaving{"AnotherSave",
                                  [](ASaveIsNeverDroppedTest& test) { test.saveElsewhere(); }},
                      WhileSaving{"AnotherMovingPicture",
                                  [](ASaveIsNeverDroppedTest& test) {
                                      // A second moving picture is opened and copied, so a new
                                      // export of another picture runs while the save is on its
                                      // way.
                                      test.show(movingGif({5, 5}, 0), QStringLiteral("other.gif"));
                                      test.copy();
                                  }},
                      WhileSaving{"AStill",
                                  [](ASaveIsNeverDroppedTest& test) {
                                      // Opening a still ends playback while the save of the moving
                                      // picture is still being written.
                                      test.show(test_pictures::encodedPicture(
                                                    QImage(4, 4, QImage::Format_RGB32), "PNG"),
                                                QStringLiteral("still.png"));
                                  }}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace moxilo::app
