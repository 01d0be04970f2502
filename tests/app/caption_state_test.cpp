// A caption's state as a value: read from the window's controls and caption,
// and set back as the user's own changes would, so the styling rules carry it
// into the captions without a control being clicked or spun.

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "editing/caption_selection.h"
#include "editing/caption_state.h"
#include "editing/caption_styling.h"
#include "start/program_wiring.h"
#include "widgets/colour_picker.h"
#include "widgets/transparent_label.h"
#include "widgets/up_down_control.h"
#include "window/main_window.h"

namespace moxilo::app {
namespace {

class CaptionStateTest : public ::testing::Test {
protected:
    // Shows the window and waits until it is exposed, so each test works on a visible window; a
    // window that never appears fails the test here.
    CaptionStateTest() {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    [[nodiscard]] const MainWindowControls& controls() const { return window.controls(); }
    // The bold box is shared by both captions, so each caption's boldness is read from that one
    // box.
    [[nodiscard]] CaptionState stateOf(const StyledCaption& caption) const {
        return captionStateOf(caption, *controls().boldCheckBox);
    }
    // Applies through the selection wired into the window, the same path the user's own changes
    // take.
    void apply(const CaptionState& state, const StyledCaption& caption) {
        applyCaptionState(state, caption, *controls().boldCheckBox, *parts.selection);
    }

    // Members start in the order they are declared, so the window must come first: the wiring and
    // the styled captions both read it.
    MainWindow window;
    WindowParts parts = wireWindow(window);
    std::array<StyledCaption, 2> captions = styledCaptions(window.controls());
};

TEST_F(CaptionStateTest, AppliedStateReadsBackAndReachesTheCaptionsThroughTheRules) {
    const StyledCaption& caption2 = captions[1];
    const CaptionState untouched = stateOf(captions[0]);
    captions::CaptionLook look;
    look.outlineWidth = 3;
    look.shadow = true;
    // Starts from caption 2's present state, so any field not changed below must read back
    // unchanged.
    CaptionState wanted = stateOf(caption2);
    wanted.text = QStringLiteral("表情");
    wanted.colour = QColor(200, 10, 20);
    wanted.fontHeight = -33;
    wanted.bold = true;
    wanted.look = look;
    // Moves the rectangle 30 left and 40 up, then widens it by 10 and heightens it by 6; a place
    // of (50, 60, 100, 20) becomes (20, 20, 110, 26).
    wanted.place = wanted.place.translated(-30, -40).adjusted(0, 0, 10, 6);
    // These spies show that the state arrived without a click on the bold box or a press on either
    // spinner's arrows.
    QSignalSpy clicked(controls().boldCheckBox, &QCheckBox::clicked);
    QSignalSpy arrows1(controls().caption1SizeSpinner, &UpDownControl::arrowPressed);
    QSignalSpy arrows2(controls().caption2SizeSpinner, &UpDownControl::arrowPressed);

    apply(wanted, caption2);

    EXPECT_EQ(stateOf(caption2), wanted);
    EXPECT_EQ(controls().caption2->text(), wanted.text) << "the text box's rule ran";
    EXPECT_EQ(controls().caption2->textColour(), wanted.colour) << "the picker's rule ran";
    EXPECT_EQ(controls().caption2->geometry(), wanted.place);
    for (const TransparentLabel* caption : {controls().caption1, controls().caption2}) {
        EXPECT_EQ(caption->font().weight(), QFont::Bold) << "the bold box styles both";
    }
    // Caption 1 must keep its own state except for the bold flag it shares with caption 2.
    CaptionState boldened = untouched;
    boldened.bold = true;
    EXPECT_EQ(stateOf(captions[0]), boldened) << "caption 1 keeps all but the shared boldness";
    EXPECT_EQ(clicked.size(), 0);
    EXPECT_EQ(arrows1.size() + arrows2.size(), 0);
}

TEST_F(CaptionStateTest, ApplyingTheStateShownChangesNothing) {
    controls().caption1TextBox->setText(QStringLiteral("你好"));
    // Setting the text again would move the cursor to the end, so a cursor still at 1 shows the
    // box was left alone.
    controls().caption1TextBox->setCursorPosition(1);
    const CaptionState shown = stateOf(captions[0]);
    QSignalSpy text(controls().caption1TextBox, &QLineEdit::textChanged);
    QSignalSpy colour(controls().caption1ColourPicker, &ColourPicker::colourChosen);
    QSignalSpy bold(controls().boldCheckBox, &QCheckBox::toggled);

    apply(shown, captions[0]);

    EXPECT_EQ(text.size() + colour.size() + bold.size(), 0);
    EXPECT_EQ(controls().caption1TextBox->cursorPosition(), 1) << "the box was not set again";
    EXPECT_EQ(stateOf(captions[0]), shown);
}

}  // namespace
}  // namespace moxilo::app
