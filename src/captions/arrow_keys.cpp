/*
 * Turns an arrow key into a one-pixel change of a caption rectangle. Without Shift it moves the
 * left or top position, and with Shift it changes the width or height. Any other key gives no
 * rectangle.
 */
#include "moxilo/captions/arrow_keys.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "saturate.h"

namespace moxilo::captions {
namespace {

// The member pointers let one table pick, for each key, the field it moves and the field it
// resizes.
struct ArrowKeyRule {
    Qt::Key key;
    int Rect::*moved;    // without Shift
    int Rect::*resized;  // with Shift
    int step;
};

constexpr std::array<ArrowKeyRule, 4> kArrowKeyRules{{
    {Qt::Key_Left, &Rect::left, &Rect::width, -1},
    {Qt::Key_Right, &Rect::left, &Rect::width, +1},
    {Qt::Key_Up, &Rect::top, &Rect::height, -1},
    {Qt::Key_Down, &Rect::top, &Rect::height, +1},
}};

}  // namespace

std::optional<Rect> nudgedRect(const Rect& caption, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    const auto* rule = std::ranges::find(kArrowKeyRules, key, &ArrowKeyRule::key);
    if (rule == kArrowKeyRules.end()) {
        return std::nullopt;
    }
    Rect nudged = caption;
    if (modifiers.testFlag(Qt::ShiftModifier)) {
        int& size = nudged.*(rule->resized);
        // The sum is taken in 64 bits, so adding the step cannot overflow before saturatedInt
        // brings it back to int. A size is held at 0 or more, so Shift+Left on a width of 0 leaves
        // 0.
        size = std::max(saturatedInt(std::int64_t{size} + rule->step), 0);
    } else {
        int& position = nudged.*(rule->moved);
        position = saturatedInt(std::int64_t{position} + rule->step);
    }
    return nudged;
}

}  // namespace moxilo::captions
