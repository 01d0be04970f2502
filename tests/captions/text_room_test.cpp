/*
 * Checks boxForRoom, which resizes a caption box when the room reserved around its text changes
 * from before to after, keeping the text in place inside a 280 by 220 frame. A parameterised table
 * covers room that grows, shrinks or stays the same, and boxes at, beyond or larger than the frame
 * edges. A separate test checks that int overflow saturates. As the rows' widths show, Margins run
 * left, top, right, bottom: going from kOutline to kOutlineAndShadow adds 5 on the left and 17 on
 * the right, so width 220 becomes 242.
 */
#include "moxilo/captions/text_room.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "test_support.h"

namespace moxilo::captions {
namespace {

constexpr Rect kFrame{0, 0, 280, 220};
constexpr Margins kNone{};
constexpr Margins kOutline{3, 3, 3, 3};
// Unequal margins on the near and far sides, so a mixed-up side order in boxForRoom shows in the
// results.
constexpr Margins kOutlineAndShadow{8, 8, 20, 20};

// One call: the box, the room reserved around its text before and after the change, and the
// rectangle boxForRoom must return.
struct RoomCase {
    std::string name;
    Rect box;
    Margins before;
    Margins after;
    Rect expected;
};

class RoomAroundText : public ::testing::TestWithParam<RoomCase> {};

TEST_P(RoomAroundText, KeepsTheTextWhereItIsWithinTheFrame) {
    const RoomCase& room = GetParam();
    EXPECT_EQ(boxForRoom(room.box, room.before, room.after, kFrame), room.expected);
}

// In the far-side row, the box grows to 28 + 8 + 20 = 56 wide and 24 + 8 + 20 = 52 high, which
// would end at 298 and 240, so it slides back to end at 280 and 220. For the box dragged below the
// frame, its bottom at 254 is already past 220, so the 3 gained below goes to the top instead: y
// becomes 230 - 6 = 224.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoomAroundText,
    ::testing::Values(
        RoomCase{"EverySideMovesOutByTheRoomGained",
                 {40, 100, 200, 24},
                 kNone,
                 kOutline,
                 {37, 97, 206, 30}},
        RoomCase{
            "RoomGivenBackTakesTheSidesIn", {37, 97, 206, 30}, kOutline, kNone, {40, 100, 200, 24}},
        RoomCase{"OnlyTheChangeInRoomCounts",
                 {30, 90, 220, 40},
                 kOutline,
                 kOutlineAndShadow,
                 {25, 85, 242, 62}},
        RoomCase{"NothingChangesWhenTheRoomStays",
                 {40, 100, 200, 24},
                 kOutline,
                 kOutline,
                 {40, 100, 200, 24}},
        // The default caption lies on the frame's left edge: it moves right
        // rather than reach past the picture.
        RoomCase{
            "ASideAtTheFrameMovesTheBoxIn", {0, 175, 200, 24}, kNone, kOutline, {0, 172, 206, 30}},
        RoomCase{"TheFarSideMovesTheBoxBackToo",
                 {250, 196, 28, 24},
                 kNone,
                 kOutlineAndShadow,
                 {280 - 56, 220 - 52, 56, 52}},
        RoomCase{"ABoxLargerThanTheFrameTakesItsSpan",
                 {10, 10, 260, 200},
                 kNone,
                 kOutlineAndShadow,
                 {0, 0, 280, 220}},
        // Dragged past the picture by hand: it grows no further out, and is
        // not pulled back in.
        RoomCase{"ABoxOutsideTheFrameGrowsNoFurtherOut",
                 {-50, 230, 100, 24},
                 kNone,
                 kOutline,
                 {-50, 224, 106, 30}},
        RoomCase{
            "ABoxNeverTurnsInsideOut", {40, 100, 4, 4}, kOutlineAndShadow, kNone, {48, 108, 0, 0}}),
    NameOfCase{});

// The room and the box's far edges both overflow int. The result saturates to the int range and
// comes out equal to the frame rather than wrapping.
TEST(RoomAroundText, SaturatesFarOutOfRange) {
    constexpr int kLeast = std::numeric_limits<int>::min();
    constexpr int kMost = std::numeric_limits<int>::max();
    const Rect roomy = boxForRoom({kMost - 10, kMost - 10, 10, 10}, kNone,
                                  {kMost, kMost, kMost, kMost}, {kLeast, kLeast, kMost, kMost});
    EXPECT_EQ(roomy, (Rect{kLeast, kLeast, kMost, kMost}));
}

}  // namespace
}  // namespace moxilo::captions
