#include "moxilo/captions/handles.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace moxilo::captions {
namespace {

using enum HandleSide;

// Sides as a number, so they can key ordered containers.
unsigned bits(HandleSides sides) {
    return sides.toInt();
}

CursorKind cursorFor(HandleSides sides) {
    if (sides == (Top | Left) || sides == (Bottom | Right)) {
        return CursorKind::DiagonalNwSe;
    }
    if (sides == (Top | Right) || sides == (Bottom | Left)) {
        return CursorKind::DiagonalNeSw;
    }
    return sides.testAnyFlags(Left | Right) ? CursorKind::Horizontal : CursorKind::Vertical;
}

// A side handle needs room along the side it sits on; corners always fit.
ShownWhen visibilityFor(HandleSides sides) {
    const bool horizontal = sides.testAnyFlags(Left | Right);
    const bool vertical = sides.testAnyFlags(Top | Bottom);
    if (horizontal && vertical) {
        return ShownWhen::Always;
    }
    return horizontal ? ShownWhen::TallEnough : ShownWhen::WideEnough;
}

TEST(HandleTable, EveryRowAgreesWithTheSidesItGrabs) {
    std::set<unsigned> seen;
    for (const HandleTraits& handle : kHandles) {
        SCOPED_TRACE(std::string(handle.objectName));
        EXPECT_TRUE(seen.insert(bits(handle.sides)).second) << "two handles grab the same sides";
        EXPECT_EQ(handle.cursor, cursorFor(handle.sides));
        EXPECT_EQ(handle.shownWhen, visibilityFor(handle.sides));
    }
}

// The handles' control ids rise in this order, and widgets find them by these names.
TEST(HandleTable, NamesAreInControlIdOrder) {
    std::string names;
    for (const HandleTraits& handle : kHandles) {
        names += handle.objectName;
    }
    EXPECT_EQ(names, "左上左中左下中中中下右上右中右下");
}

}  // namespace
}  // namespace moxilo::captions
