/*
 * Converts caption state between the window's Qt types and the library's kept form. lookNumber
 * packs the look's outline colour, width and shadow into one int, and lookOf unpacks it. The font
 * family travels beside that number as a separate string, and the two functions are exact inverses
 * for widths from 0 to 15.
 */
#include "my_faces/kept_captions.h"

#include <QRgb>

#include <algorithm>
#include <cstdint>

namespace moxilo::app {
namespace {

// The look's number (the font family is kept beside it): the outline's RGB in the low 24 bits, its
// width in the next 4 (the widest outline offered is 8 pixels), the shadow above them.
constexpr int kWidthShift = 24;
constexpr std::uint32_t kWidthMask = 0xf;
constexpr std::uint32_t kShadowBit = std::uint32_t{1} << 28;

int lookNumber(const captions::CaptionLook& look) {
    // Widths outside 0 to 15 are clamped to fit the four bits; for example an outline of 0x112233,
    // width 3 and shadow on packs to 0x13112233.
    const auto width = static_cast<std::uint32_t>(std::clamp(look.outlineWidth, 0, 15));
    const std::uint32_t number = (look.outlineColour.rgb() & RGB_MASK) | (width << kWidthShift) |
                                 (look.shadow ? kShadowBit : 0U);
    return static_cast<int>(number);
}

captions::CaptionLook lookOf(int kept, const std::string& font) {
    // Read as unsigned so the shifts and masks work on the raw bits; anything above the shadow bit
    // is ignored.
    const auto number = static_cast<std::uint32_t>(kept);
    captions::CaptionLook look;
    look.fontFamily = QString::fromStdString(font);
    look.outlineColour = QColor::fromRgb(number & RGB_MASK);
    look.outlineWidth = static_cast<int>((number >> kWidthShift) & kWidthMask);
    look.shadow = (number & kShadowBit) != 0;
    return look;
}

}  // namespace

my_faces::CaptionState keptCaption(const CaptionState& state) {
    return {.text = state.text.toStdString(),
            .argb = state.colour.rgba(),
            .size = state.fontHeight,
            .bold = state.bold,
            .look = lookNumber(state.look),
            .place = {state.place.x(), state.place.y(), state.place.width(), state.place.height()},
            .font = state.look.fontFamily.toStdString()};
}

CaptionState shownCaption(const my_faces::CaptionState& kept) {
    return {.text = QString::fromStdString(kept.text),
            .colour = QColor::fromRgba(kept.argb),
            .fontHeight = kept.size,
            .bold = kept.bold,
            .look = lookOf(kept.look, kept.font),
            .place = QRect(kept.place.x, kept.place.y, kept.place.width, kept.place.height)};
}

}  // namespace moxilo::app
