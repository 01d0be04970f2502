/*
 * Checks nudgedRect, which turns an arrow key and its modifiers into a new caption rectangle, or
 * std::nullopt for any other key. A plain arrow moves the rectangle by one pixel; Shift with an
 * arrow changes its width or height by one instead. Control, Alt and Keypad do not change this,
 * and Shift still selects resizing when Control is held too. Table cases cover each direction,
 * repeated Shift presses that reach zero size or the largest int, and moves at the smallest int,
 * which saturate rather than wrap.
 */
#include "moxilo/captions/arrow_keys.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace moxilo::captions {
namespace {

// The rectangle is x, y, width, height: Left changes the first value, Up the second, Shift-Left
// the third and Shift-Up the fourth.
constexpr Rect kCaption{232, 217, 200, 24};

struct NudgeCase {
    std::string name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    Rect expected;
};

class ArrowKeyNudge : public ::testing::TestWithParam<NudgeCase> {};

TEST_P(ArrowKeyNudge, ChangesOneValueByOnePixel) {
    // Each row expects exactly one of the four values to differ from kCaption, by one.
    EXPECT_EQ(nudgedRect(kCaption, GetParam().key, GetParam().modifiers), GetParam().expected);
}

// Shift-Left and Shift-Up shrink, Shift-Right and Shift-Down grow, and the position stays put. For
// example, Shift-Right turns width 200 into 201.
INSTANTIATE_TEST_SUITE_P(
    Keys, ArrowKeyNudge,
    ::testing::Values(
        NudgeCase{"Left", Qt::Key_Left, {}, {231, 217, 200, 24}},
        NudgeCase{"Right", Qt::Key_Right, {}, {233, 217, 200, 24}},
        NudgeCase{"Up", Qt::Key_Up, {}, {232, 216, 200, 24}},
        NudgeCase{"Down", Qt::Key_Down, {}, {232, 218, 200, 24}},
        NudgeCase{"ShiftLeft", Qt::Key_Left, Qt::ShiftModifier, {232, 217, 199, 24}},
        NudgeCase{"ShiftRight", Qt::Key_Right, Qt::ShiftModifier, {232, 217, 201, 24}},
        NudgeCase{"ShiftUp", Qt::Key_Up, Qt::ShiftModifier, {232, 217, 200, 23}},
        NudgeCase{"ShiftDown", Qt::Key_Down, Qt::ShiftModifier, {232, 217, 200, 25}},
        NudgeCase{
            "CtrlRightMovesLikeRight", Qt::Key_Right, Qt::ControlModifier, {233, 217, 200, 24}},
        NudgeCase{"AltUpMovesLikeUp", Qt::Key_Up, Qt::AltModifier, {232, 216, 200, 24}},
        NudgeCase{"KeypadLeftMovesLikeLeft", Qt::Key_Left, Qt::KeypadModifier, {231, 217, 200, 24}},
        NudgeCase{"CtrlShiftRightResizesLikeShiftRight",
                  Qt::Key_Right,
                  Qt::ControlModifier | Qt::ShiftModifier,
                  {232, 217, 201, 24}}),
    NameOfCase{});

TEST(ArrowKeyNudge, IgnoresEveryOtherKey) {
    // Home, just past Down, the shift key itself, 'A', the digit 4 and the unknown key.
    for (const Qt::Key key :
         {Qt::Key_Home, Qt::Key_PageUp, Qt::Key_Shift, Qt::Key_A, Qt::Key_4, Qt::Key_unknown}) {
        for (const Qt::KeyboardModifiers modifiers :
             {Qt::KeyboardModifiers{}, Qt::KeyboardModifiers{Qt::ShiftModifier}}) {
            // The key is printed on failure, so a key that was wrongly handled can be named.
            EXPECT_EQ(nudgedRect(kCaption, key, modifiers), std::nullopt) << "key " << key;
        }
    }
}

// Shift presses on one caption, each from the previous result.
struct ShiftPress {
    Qt::Key key;
    Rect expected;
};

struct ShiftSequenceCase {
    std::string name;
    Rect start;
    std::vector<ShiftPress> presses;
};

class ShiftArrowSequence : public ::testing::TestWithParam<ShiftSequenceCase> {};

TEST_P(ShiftArrowSequence, NeverGoesBelowZeroOrOverflows) {
    Rect caption = GetParam().start;
    for (const ShiftPress& press : GetParam().presses) {
        // An ignored key would give std::nullopt. value_or turns that into an empty Rect, so it
        // fails the comparison rather than stopping the sequence.
        caption = nudgedRect(caption, press.key, Qt::ShiftModifier).value_or(Rect{});
        EXPECT_EQ(caption, press.expected);
    }
}

constexpr int kMaxInt = std::numeric_limits<int>::max();

// A width or height of 1 shrinks to 0 and stays there on the next shrink; growing then gives 1. A
// width of kMaxInt - 1 grows to kMaxInt and stays there instead of overflowing.
INSTANTIATE_TEST_SUITE_P(Sizes, ShiftArrowSequence,
                         ::testing::Values(ShiftSequenceCase{"HeightDownToZeroStaysThenGrows",
                                                             {5, 5, 20, 1},
                                                             {{Qt::Key_Up, {5, 5, 20, 0}},
                                                              {Qt::Key_Up, {5, 5, 20, 0}},
                                                              {Qt::Key_Down, {5, 5, 20, 1}}}},
                                           ShiftSequenceCase{"WidthDownToZeroStaysThenGrows",
                                                             {5, 5, 1, 20},
                                                             {{Qt::Key_Left, {5, 5, 0, 20}},
                                                              {Qt::Key_Left, {5, 5, 0, 20}},
                                                              {Qt::Key_Right, {5, 5, 1, 20}}}},
                                           ShiftSequenceCase{
                                               "WidthStopsAtTheLargestInt",
                                               {5, 5, kMaxInt - 1, 20},
                                               {{Qt::Key_Right, {5, 5, kMaxInt, 20}},
                                                {Qt::Key_Right, {5, 5, kMaxInt, 20}}}}),
                         NameOfCase{});

TEST(ArrowKeyNudge, MovesSaturateAtTheEdgeOfTheIntRange) {
    const Rect atMin{std::numeric_limits<int>::min(), std::numeric_limits<int>::min(), 3, 3};
    // At the smallest int, moving left or up returns the rectangle unchanged instead of wrapping
    // to the largest int.
    EXPECT_EQ(nudgedRect(atMin, Qt::Key_Left, {}), atMin);
    EXPECT_EQ(nudgedRect(atMin, Qt::Key_Up, {}), atMin);
}

}  // namespace
}  // namespace moxilo::captions
