// The caption editor driven through the real widgets: styling controls,
// handles, drag loops and arrow keys.

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "moxilo/captions/font_size.h"
#include "start/program_wiring.h"
#include "widgets/catalogue_list.h"
#include "widgets/colour_picker.h"
#include "widgets/picture_box.h"
#include "widgets/transparent_label.h"
#include "widgets/up_down_control.h"
#include "window/main_window.h"

namespace moxilo::app {
namespace {

// Types text key by key, as a keyboard or an input method delivers it.
void typeText(QWidget* target, const QString& text) {
    // QString iterates UTF-16 units, so each unit becomes one click with Key_unknown and that unit
    // as its text. The widget therefore receives text input, not key codes. The strings typed in
    // these tests hold only characters that fit in one unit.
    for (const QChar character : text) {
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(character),
                            Qt::NoModifier);
    }
}

// Fixture for one real main window wired by wireWindow. Members start in declaration order, so the
// window exists before `parts` wires it, and the constructor body shows the window only after that
// wiring. Waiting for the exposed window matters because the geometry checks, grabs and mouse
// events below need a mapped widget.
class CaptionEditorTest : public ::testing::Test {
protected:
    CaptionEditorTest() {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    const MainWindowControls& controls() const { return window.controls(); }

    // Presses at `from`, moves through the midpoint to `to` and releases, in
    // window coordinates, as a user's drag does. The pressed widget holds the
    // pointer grab, so every event goes to it, wherever it now lies.
    void drag(QWidget* pressed, QPoint from, QPoint to) {
        // Maps a window point to `pressed`'s own coordinates through global coordinates, so the
        // same window points serve whichever widget holds the grab.
        const auto local = [&](QPoint point) {
            return pressed->mapFromGlobal(window.mapToGlobal(point));
        };
        QTest::mousePress(pressed, Qt::LeftButton, {}, local(from));
        // If the press did not give `pressed` the grab, the moves would not reach it and the drag
        // would test nothing. The assertion ends the helper early, and the test then reports a
        // failure.
        ASSERT_EQ(QWidget::mouseGrabber(), pressed);
        // One intermediate move at the midpoint, so the widget sees motion before the final point;
        // for (480, 100) to (430, 130) it is (455, 115).
        QTest::mouseMove(pressed, local((from + to) / 2));
        QTest::mouseMove(pressed, local(to));
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, local(to));
    }

    // (2, 2) lies inside even the smallest target clicked here, such as a handle or the bold box.
    static void click(QWidget* pressed) {
        QTest::mouseClick(pressed, Qt::LeftButton, {}, QPoint(2, 2));
    }

    // Keyed by object name, with each handle's position in window coordinates; hidden handles are
    // left out, so an empty map means no selection is shown. Two maps compare equal only if the
    // same handles stand at the same places.
    std::map<std::string, QPoint> visibleHandles() const {
        std::map<std::string, QPoint> places;
        for (const QWidget* handle : controls().handles) {
            if (handle->isVisible()) {
                places.emplace(handle->objectName().toStdString(), handle->pos());
            }
        }
        return places;
    }

    static void pressArrowSpinner(QWidget* spinner, const char* arrow, int times) {
        // The spinner's arrow buttons are found by object name, "up" or "down"; each click is one
        // step.
        auto* button = spinner->findChild<QToolButton*>(QString::fromLatin1(arrow));
        for (int i = 0; i < times; ++i) {
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }

    MainWindow window;
    WindowParts parts = wireWindow(window);
};

// The typed tags stay literal in the caption, so the caption shows plain text, and each box feeds
// only its own caption.
TEST_F(CaptionEditorTest, TypingShowsTheTextAtOnceAsPlainText) {
    auto* box1 = window.controls().caption1TextBox;
    typeText(box1, QStringLiteral("<b>好</b>"));
    EXPECT_EQ(controls().caption1->text(), QStringLiteral("<b>好</b>"));
    EXPECT_TRUE(controls().caption2->text().isEmpty());
    typeText(window.controls().caption2TextBox, QStringLiteral("哈哈"));
    EXPECT_EQ(controls().caption2->text(), QStringLiteral("哈哈"));
    EXPECT_EQ(controls().caption1->text(), QStringLiteral("<b>好</b>"));
    box1->clear();
    EXPECT_TRUE(controls().caption1->text().isEmpty());
    // Clearing the text leaves caption 1's box as it was: it keeps the same place and size.
    EXPECT_EQ(controls().caption1->geometry(), QRect(472, 64, 28, 128));
}

TEST_F(CaptionEditorTest, ColourPickersColourTheirOwnCaption) {
    // Only caption 2's picker is used; caption 1 keeps its black text.
    window.controls().caption2ColourPicker->choose(QColor(255, 0, 0));
    EXPECT_EQ(controls().caption2->textColour(), QColor(255, 0, 0));
    EXPECT_EQ(controls().caption1->textColour(), QColor(Qt::black));
}

TEST_F(CaptionEditorTest, SpinnerStepsOnePointAndReturnsToTheFirstSize) {
    TransparentLabel* caption1 = controls().caption1;
    const int dpi = caption1->logicalDpiY();
    const int startPoints = captions::pointsFromHeight(-20, dpi);
    // Five up clicks add five points, and five down clicks return the caption to the starting
    // point size.
    pressArrowSpinner(controls().caption1SizeSpinner, "up", 5);
    EXPECT_EQ(captions::pointsFromHeight(caption1->fontHeight(), dpi), startPoints + 5);
    EXPECT_EQ(caption1->font().pixelSize(), -caption1->fontHeight());
    pressArrowSpinner(controls().caption1SizeSpinner, "down", 5);
    EXPECT_EQ(captions::pointsFromHeight(caption1->fontHeight(), dpi), startPoints);
    EXPECT_EQ(controls().caption2->fontHeight(), -20) << "the other caption keeps its size";
}

TEST_F(CaptionEditorTest, SpinnerFloorsAtTheDefaultHeightAndClimbsBack) {
    TransparentLabel* caption2 = controls().caption2;
    // Forty down clicks run past the smallest size; the height stops at 0 rather than going
    // further.
    pressArrowSpinner(controls().caption2SizeSpinner, "down", 40);
    EXPECT_EQ(caption2->fontHeight(), 0);
    pressArrowSpinner(controls().caption2SizeSpinner, "up", 1);
    // From 0, a single up click gives a 1-point height.
    EXPECT_EQ(captions::pointsFromHeight(caption2->fontHeight(), caption2->logicalDpiY()), 1);
}

TEST_F(CaptionEditorTest, BoldBoxSetsBothCaptionsAndKeepsTheirSizes) {
    // Caption 1 is enlarged first, so the test can show that bold leaves the chosen height alone.
    pressArrowSpinner(controls().caption1SizeSpinner, "up", 2);
    const int height1 = controls().caption1->fontHeight();
    click(controls().boldCheckBox);
    for (const TransparentLabel* caption : {controls().caption1, controls().caption2}) {
        EXPECT_EQ(caption->font().weight(), QFont::Bold);
    }
    EXPECT_EQ(controls().caption1->fontHeight(), height1);
    pressArrowSpinner(controls().caption2SizeSpinner, "up", 1);
    EXPECT_EQ(controls().caption2->font().weight(), QFont::Bold) << "a size step keeps bold";
    click(controls().boldCheckBox);
    for (const TransparentLabel* caption : {controls().caption1, controls().caption2}) {
        EXPECT_EQ(caption->font().weight(), QFont::Normal);
    }
}

TEST_F(CaptionEditorTest, Caption1WrapsAChinesePhraseOneCharacterPerLine) {
    window.controls().caption1TextBox->setText(QStringLiteral("中国人"));
    // Grabs only the caption's area of the window, so ink from other controls cannot add bands.
    QImage image = window.grab(controls().caption1->geometry()).toImage();
    // Count the bands of rows that carry ink: one per character (each of
    // these characters is one connected shape from top to bottom).
    int bands = 0;
    bool inInk = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x) {
            ink = qGray(image.pixel(x, y)) < 128;
        }
        // A band starts on an inked row that follows a blank row. For example, rows blank, ink,
        // ink, blank, ink count 2 bands, so three separate characters stacked vertically give 3.
        bands += ink && !inInk ? 1 : 0;
        inInk = ink;
    }
    EXPECT_EQ(bands, 3);
}

TEST_F(CaptionEditorTest, MouseOverACaptionShowsNothingBeforeAnyPress) {
    // Hover alone neither shows handles nor selects: the arrow key afterwards leaves caption 2 at
    // its place.
    QTest::mouseMove(controls().caption2, QPoint(5, 5));
    EXPECT_TRUE(visibleHandles().empty());
    window.setFocus();
    QTest::keyClick(&window, Qt::Key_Right);
    EXPECT_EQ(controls().caption2->geometry(), QRect(232, 217, 200, 24)) << "nothing is selected";
}

TEST_F(CaptionEditorTest, PressingEachCaptionSelectsItAndLaysOutTheHandles) {
    click(controls().caption2);
    // Handles are 8-pixel squares just outside the caption. With caption 2 at (232, 217) and 200 x
    // 24, the left column is at 232 - 8 = 224 and the right column at 232 + 200 = 432. The middle
    // column is at 232 + 100 - 4 = 328, and the rows are 209, 225 and 241.
    EXPECT_EQ(visibleHandles(), (std::map<std::string, QPoint>{{"左上", {224, 209}},
                                                               {"左中", {224, 225}},
                                                               {"左下", {224, 241}},
                                                               {"中中", {328, 209}},
                                                               {"中下", {328, 241}},
                                                               {"右上", {432, 209}},
                                                               {"右中", {432, 225}},
                                                               {"右下", {432, 241}}}));
    EXPECT_EQ(controls().caption2->geometry(), QRect(232, 217, 200, 24));

    click(controls().caption1);
    // The same layout for caption 1 at (472, 64), 28 x 128: the middle column is at 472 + 14 - 4 =
    // 482 and the middle row at 64 + 64 - 4 = 124.
    EXPECT_EQ(visibleHandles(), (std::map<std::string, QPoint>{{"左上", {464, 56}},
                                                               {"左中", {464, 124}},
                                                               {"左下", {464, 192}},
                                                               {"中中", {482, 56}},
                                                               {"中下", {482, 192}},
                                                               {"右上", {500, 56}},
                                                               {"右中", {500, 124}},
                                                               {"右下", {500, 192}}}));
    // children() is in stacking order, so a later index means the caption was raised above the
    // other one.
    const QObjectList& stack = window.children();
    EXPECT_GT(stack.indexOf(controls().caption1), stack.indexOf(controls().caption2))
        << "the pressed caption is raised";
    // A press hands focus to the window, so the next arrow key moves the caption without another
    // click.
    EXPECT_TRUE(window.hasFocus()) << "arrow keys work at once";
}

TEST_F(CaptionEditorTest, DraggingACaptionMovesItByTheDragAndHandlesFollowOnRelease) {
    // The drag is (-50, +30), so caption 1 moves from (472, 64) to (422, 94). The handles follow:
    // the top-left one goes to (414, 86), and the bottom-right one goes to (422 + 28, 94 + 128).
    drag(controls().caption1, {480, 100}, {430, 130});
    EXPECT_EQ(controls().caption1->geometry(), QRect(422, 94, 28, 128));
    EXPECT_EQ(visibleHandles().at("左上"), QPoint(414, 86));
    EXPECT_EQ(visibleHandles().at("右下"), QPoint(450, 222));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << "the loop ends on release";
}

struct HandleDragCase {
    const char* label;
    const char* handle;
    QPoint delta;
    QRect expected;  // caption 2 starts at (232, 217) 200 x 24
};

class HandleDragTest : public CaptionEditorTest,
                       public ::testing::WithParamInterface<HandleDragCase> {};

TEST_P(HandleDragTest, EachHandleResizesFromItsOwnSides) {
    // Selecting caption 2 first makes its handles visible, so they can be found and pressed.
    click(controls().caption2);
    QWidget* handle = window.findChild<QWidget*>(QString::fromUtf8(GetParam().handle));
    // The drag starts at the handle's centre, in the window coordinates that `drag` expects, since
    // handles are children of the window.
    const QPoint from = handle->geometry().center();
    drag(handle, from, from + GetParam().delta);
    EXPECT_EQ(controls().caption2->geometry(), GetParam().expected);
    // The bottom-right handle sits at the caption's right and bottom edges. For TopLeft it is at
    // (222 + 210, 211 + 30).
    EXPECT_EQ(visibleHandles().at("右下"),
              GetParam().expected.topLeft() +
                  QPoint(GetParam().expected.width(), GetParam().expected.height()));
}

// Left handles move the left edge by dx and top handles move the top edge by dy. Middle handles
// ignore the other axis. For TopLeft with (-10, -6), x goes 232 → 222, width 200 → 210, y 217 →
// 211 and height 24 → 30.
INSTANTIATE_TEST_SUITE_P(
    EightHandles, HandleDragTest,
    ::testing::Values(HandleDragCase{"TopLeft", "左上", {-10, -6}, QRect(222, 211, 210, 30)},
                      HandleDragCase{"MiddleLeft", "左中", {-10, -6}, QRect(222, 217, 210, 24)},
                      HandleDragCase{"BottomLeft", "左下", {-10, 6}, QRect(222, 217, 210, 30)},
                      HandleDragCase{"TopMiddle", "中中", {-10, -6}, QRect(232, 211, 200, 30)},
                      HandleDragCase{"BottomMiddle", "中下", {-10, 6}, QRect(232, 217, 200, 30)},
                      HandleDragCase{"TopRight", "右上", {10, -6}, QRect(232, 211, 210, 30)},
                      HandleDragCase{"MiddleRight", "右中", {10, 6}, QRect(232, 217, 210, 24)},
                      HandleDragCase{"BottomRight", "右下", {10, 6}, QRect(232, 217, 210, 30)}),
    [](const auto& instance) { return std::string(instance.param.label); });

struct ArrowCase {
    const char* label;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QRect expected;  // caption 2 starts at (232, 217) 200 x 24
};

class ArrowKeyTest : public CaptionEditorTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(ArrowKeyTest, ArrowsNudgeTheSelectedCaption) {
    click(controls().caption2);
    QTest::keyClick(&window, GetParam().key, GetParam().modifiers);
    EXPECT_EQ(controls().caption2->geometry(), GetParam().expected);
    const QRect& r = GetParam().expected;
    EXPECT_EQ(visibleHandles().at("右下"), QPoint(r.x() + r.width(), r.y() + r.height()));
}

// A plain arrow moves the caption by one pixel. Shift+Right and Shift+Up change the width or
// height by one instead. Ctrl+Right acts like a plain Right, and a letter key changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, ArrowKeyTest,
    ::testing::Values(
        ArrowCase{"Right", Qt::Key_Right, Qt::NoModifier, QRect(233, 217, 200, 24)},
        ArrowCase{"Left", Qt::Key_Left, Qt::NoModifier, QRect(231, 217, 200, 24)},
        ArrowCase{"Up", Qt::Key_Up, Qt::NoModifier, QRect(232, 216, 200, 24)},
        ArrowCase{"Down", Qt::Key_Down, Qt::NoModifier, QRect(232, 218, 200, 24)},
        ArrowCase{"ShiftRight", Qt::Key_Right, Qt::ShiftModifier, QRect(232, 217, 201, 24)},
        ArrowCase{"ShiftUp", Qt::Key_Up, Qt::ShiftModifier, QRect(232, 217, 200, 23)},
        ArrowCase{"CtrlRight", Qt::Key_Right, Qt::ControlModifier, QRect(233, 217, 200, 24)},
        ArrowCase{"OtherKey", Qt::Key_A, Qt::NoModifier, QRect(232, 217, 200, 24)}),
    [](const auto& instance) { return std::string(instance.param.label); });

// Keys that the focused control leaves unused travel up to the window; they
// are still the control's keys and move no caption.
struct ControlKeyCase {
    const char* label;
    const char* control;
    int listRow;  // the row clicked to focus the list; unused for an edit box
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

class ControlKeyTest : public CaptionEditorTest,
                       public ::testing::WithParamInterface<ControlKeyCase> {
protected:
    // Focuses the control with a real click, as a user does.
    void focusControl() {
        QWidget* focused = window.findChild<QWidget*>(QString::fromUtf8(GetParam().control));
        // The list gets two rows so there is a first and a last row. The click lands on column 1
        // of the chosen row and gives the list focus.
        if (auto* list = qobject_cast<CatalogueList*>(focused)) {
            list->mutableCatalogue().appendRows({{u"101", u"甲"}, {u"102", u"乙"}});
            const QModelIndex row = list->model()->index(GetParam().listRow, 1);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
        } else {
            // The edit box is clicked and then given one character, so its caret sits after the
            // text before the arrow key arrives.
            QTest::mouseClick(focused, Qt::LeftButton, {}, QPoint(10, 10));
            typeText(focused, QStringLiteral("字"));
        }
        // If the click did not focus the control, the key would reach another widget, so the test
        // stops here.
        ASSERT_EQ(QApplication::focusWidget(), focused);
    }
};

TEST_P(ControlKeyTest, KeysOfAFocusedControlLeaveTheSelectedCaption) {
    click(controls().caption2);
    const auto handles = visibleHandles();
    ASSERT_NO_FATAL_FAILURE(focusControl());
    QTest::keyClick(QApplication::focusWidget(), GetParam().key, GetParam().modifiers);
    // The key reaches the focused control, and caption 2 keeps both its place and its handles.
    EXPECT_EQ(controls().caption2->geometry(), QRect(232, 217, 200, 24));
    EXPECT_EQ(visibleHandles(), handles);

    // Pressing the caption again takes focus back to the window, after which Right moves it one
    // pixel, to x = 233.
    click(controls().caption2);
    ASSERT_EQ(QApplication::focusWidget(), &window) << "pressing a caption focuses the window";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(controls().caption2->geometry(), QRect(233, 217, 200, 24));
}

// Up at the first row and Down at the last row are keys the list cannot use, so they go unused by
// the list as well as by the caption.
INSTANTIATE_TEST_SUITE_P(
    FocusedControls, ControlKeyTest,
    ::testing::Values(
        ControlKeyCase{"EditBoxUp", "编辑框1", 0, Qt::Key_Up, Qt::NoModifier},
        ControlKeyCase{"EditBoxDown", "编辑框1", 0, Qt::Key_Down, Qt::NoModifier},
        ControlKeyCase{"EditBoxShiftUp", "编辑框2", 0, Qt::Key_Up, Qt::ShiftModifier},
        ControlKeyCase{"EditBoxShiftDown", "编辑框2", 0, Qt::Key_Down, Qt::ShiftModifier},
        ControlKeyCase{"ListLeft", "超级列表框1", 0, Qt::Key_Left, Qt::NoModifier},
        ControlKeyCase{"ListRight", "超级列表框1", 1, Qt::Key_Right, Qt::NoModifier},
        ControlKeyCase{"ListUpAtTheFirstRow", "超级列表框1", 0, Qt::Key_Up, Qt::NoModifier},
        ControlKeyCase{"ListDownAtTheLastRow", "超级列表框1", 1, Qt::Key_Down, Qt::NoModifier}),
    [](const auto& instance) { return std::string(instance.param.label); });

TEST_F(CaptionEditorTest, ClickOnThePictureHidesHandlesAndArrowsThenDoNothing) {
    click(controls().caption2);
    // Clicking the picture hides the handles and deselects the caption, so later arrows and
    // hovering change nothing until a caption is pressed again.
    click(controls().pictureBox);
    EXPECT_TRUE(visibleHandles().empty());
    window.setFocus();
    QTest::keyClick(&window, Qt::Key_Right);
    EXPECT_EQ(controls().caption2->geometry(), QRect(232, 217, 200, 24));
    QTest::mouseMove(controls().caption2, QPoint(4, 4));
    EXPECT_TRUE(visibleHandles().empty()) << "mouse over does not bring them back";
    click(controls().caption1);
    EXPECT_EQ(visibleHandles().size(), 8U);
}

TEST_F(CaptionEditorTest, ClicksOnOtherControlsKeepTheHandles) {
    click(controls().caption2);
    for (QWidget* other : std::initializer_list<QWidget*>{
             controls().loadButton, controls().caption1TextBox, controls().catalogueList}) {
        click(other);
        EXPECT_EQ(visibleHandles().size(), 8U) << other->objectName().toStdString();
    }
}

TEST_F(CaptionEditorTest, ShrinkingBelowTenPixelsDropsTheSideHandles) {
    click(controls().caption2);
    // Fifteen Shift+Up presses take the height from 24 to 9. Below ten pixels the left and right
    // middle handles go, which leaves 6.
    for (int i = 0; i < 15; ++i) {
        QTest::keyClick(&window, Qt::Key_Up, Qt::ShiftModifier);
    }
    EXPECT_EQ(controls().caption2->height(), 9);
    EXPECT_EQ(visibleHandles().count("左中"), 0U);
    EXPECT_EQ(visibleHandles().count("右中"), 0U);
    EXPECT_EQ(visibleHandles().size(), 6U);
}

TEST_F(CaptionEditorTest, HostileTextAndSizesKeepTheWindowWorking) {
    auto* box = window.controls().caption1TextBox;
    // A 100,000-character text, then tab, newline, a control character, a right-to-left mark and
    // emoji joined by a zero-width joiner, followed by 50,000 letters.
    box->setText(QString(100'000, QChar(0x4E2D)));
    box->setText(QStringLiteral("a\tb\nc\x01\u200F😀👨‍👩‍👧") +
                 QString(50'000, QLatin1Char('x')));
    // Four hundred up clicks push the size far up while the window must still render, and 600 down
    // clicks bring it back to the 0 floor.
    pressArrowSpinner(controls().caption1SizeSpinner, "up", 400);
    EXPECT_FALSE(window.grab().isNull());
    pressArrowSpinner(controls().caption1SizeSpinner, "down", 600);
    EXPECT_EQ(controls().caption1->fontHeight(), 0);
    EXPECT_FALSE(window.grab().isNull());
}

}  // namespace
}  // namespace moxilo::app
