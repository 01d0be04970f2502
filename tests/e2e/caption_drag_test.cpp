// The captions under a real X server: xdotool moves the real pointer and
// presses real keys; the real clipboard is read back with xclip.

#include <QRect>

#include <gtest/gtest.h>

#include <optional>

#include "x_session.h"

namespace moxilo::e2e {
namespace {

// The box of black text pixels inside `area` of a window shot (the blue
// handles do not count).
std::optional<QRect> inkBox(const QImage& shot, const QRect& area) {
    std::optional<QRect> box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            if (qRed(pixel) < 80 && qGreen(pixel) < 80 && qBlue(pixel) < 80) {
                box = box ? box->united(QRect(x, y, 1, 1)) : QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

bool hasBlue(const QImage& shot, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = shot.pixel(x, y);
            if (qBlue(pixel) > 200 && qRed(pixel) < 80 && qGreen(pixel) < 80) {
                return true;
            }
        }
    }
    return false;
}

// The real program with "MMMM" typed into caption 2.
class Caption2EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(session.ready());
        ASSERT_TRUE(program.ready());
        program.click({112 + 90, 306 + 12});  // caption 2's text box
        program.type(QStringLiteral("MMMM"));
        ASSERT_TRUE(inkBox(program.shot(), captionArea).has_value())
            << "the typed text shows on caption 2";
    }

    const QRect captionArea{232, 217, 200, 24};
    XSession session;
    RunningProgram program{session, QStringLiteral(MOXILO_PROGRAM)};
};

TEST_F(Caption2EndToEnd, DraggingCaption2WithTheRealPointerMovesItAndShowsTheHandles) {
    const auto before = inkBox(program.shot(), captionArea);

    const QPoint delta(-40, -60);
    program.drag(captionArea.topLeft() + QPoint(4, 12),
                 captionArea.topLeft() + QPoint(4, 12) + delta);
    const QImage after = program.shot();
    const QRect moved = captionArea.translated(delta);
    const auto inkAfter = inkBox(after, moved);
    ASSERT_TRUE(inkAfter.has_value()) << "the text moved with the caption";
    EXPECT_EQ(*inkAfter, before->translated(delta));
    EXPECT_FALSE(inkBox(after, captionArea.adjusted(moved.width() + 1, 0, 0, 0)).has_value());
    for (const QPoint corner :
         {moved.topLeft() - QPoint(8, 8), moved.topRight() + QPoint(1, -8),
          moved.bottomLeft() + QPoint(-8, 1), moved.bottomRight() + QPoint(1, 1)}) {
        EXPECT_TRUE(hasBlue(after, QRect(corner, QSize(8, 8))))
            << "a handle at " << corner.x() << "," << corner.y();
    }

    // The arrow keys work at once: the press gave the window the keyboard focus.
    program.key(QStringLiteral("Right"));
    const auto nudged = inkBox(program.shot(), moved.adjusted(0, 0, 2, 0));
    ASSERT_TRUE(nudged.has_value());
    EXPECT_EQ(*nudged, inkAfter->translated(1, 0));
}

TEST_F(Caption2EndToEnd, TheFacePresetFromTheCaptionsMenuReachesTheClipboard) {
    program.rightClick(captionArea.topLeft() + QPoint(4, 12));
    program.key(QStringLiteral("Down Return"));  // the menu's first entry: 表情包样式
    program.key(QStringLiteral("ctrl+c"));

    const QRect inPicture = captionArea.translated(-232, -42);
    const auto isWhite = [](QRgb pixel) {
        return qRed(pixel) > 235 && qGreen(pixel) > 235 && qBlue(pixel) > 235;
    };
    QImage copied;
    ASSERT_TRUE(eventually([&] {
        copied = clipboardImage(session, "image/png");
        return copied.size() == QSize(280, 220);
    }));
    // A white glyph stroke with dark pixels on both sides along one row.
    bool ringed = false;
    for (int y = inPicture.top(); y <= inPicture.bottom() && !ringed; ++y) {
        for (int x = inPicture.left() + 4; x <= inPicture.right() - 4 && !ringed; ++x) {
            ringed = isWhite(copied.pixel(x, y)) &&
                     inkBox(copied, QRect(x - 4, y, 3, 1)).has_value() &&
                     inkBox(copied, QRect(x + 2, y, 3, 1)).has_value();
        }
    }
    EXPECT_TRUE(ringed) << "white letters in a dark ring";
}

TEST_F(Caption2EndToEnd, UndoFromThePicturesMenuBringsTheFrameBackAndRedoRepeatsTheDrag) {
    program.click(captionArea.topLeft() + QPoint(4, 12));  // selected: the handles show
    const QRect frame(232, 42, 280, 220);
    const QImage before = program.shot().copy(frame);

    program.drag(captionArea.topLeft() + QPoint(4, 12),
                 captionArea.topLeft() + QPoint(4 - 40, 12 - 60));
    const QImage dragged = program.shot().copy(frame);
    ASSERT_GT(differingPixels(before, dragged, 0), 0);

    // The picture's menu: open, paste, save, copy, my faces, then undo and redo.
    const QPoint onPicture(300, 100);
    program.rightClick(onPicture);
    program.key(QStringLiteral("Down Down Down Down Down Down Return"));  // 撤销移动
    EXPECT_TRUE(eventually([&] {
        return differingPixels(program.shot().copy(frame), before, 0) == 0;
    })) << "the frame as before the drag";

    program.rightClick(onPicture);
    program.key(QStringLiteral("Down Down Down Down Down Down Down Return"));  // 重做移动
    EXPECT_TRUE(eventually([&] {
        return differingPixels(program.shot().copy(frame), dragged, 0) == 0;
    })) << "the frame as after the drag";
}

}  // namespace
}  // namespace moxilo::e2e
