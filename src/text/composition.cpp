#include "composition.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace moxilo::text {
namespace {

struct Composite {
    char16_t base;
    char16_t mark;
    char16_t character;
};

// Every character of code page 936 whose canonical decomposition is a base and one mark,
// sorted by mark, then base. The codec tests hold this table to Unicode's normalization.
constexpr std::array kComposites = std::to_array<Composite>({
    {0x0061, 0x0300, 0x00E0},  // latin small letter a with grave
    {0x0065, 0x0300, 0x00E8},  // latin small letter e with grave
    {0x0069, 0x0300, 0x00EC},  // latin small letter i with grave
    {0x006F, 0x0300, 0x00F2},  // latin small letter o with grave
    {0x0075, 0x0300, 0x00F9},  // latin small letter u with grave
    {0x00FC, 0x0300, 0x01DC},  // latin small letter u with diaeresis and grave
    {0x0061, 0x0301, 0x00E1},  // latin small letter a with acute
    {0x0065, 0x0301, 0x00E9},  // latin small letter e with acute
    {0x0069, 0x0301, 0x00ED},  // latin small letter i with acute
    {0x006E, 0x0301, 0x0144},  // latin small letter n with acute
    {0x006F, 0x0301, 0x00F3},  // latin small letter o with acute
    {0x0075, 0x0301, 0x00FA},  // latin small letter u with acute
    {0x00FC, 0x0301, 0x01D8},  // latin small letter u with diaeresis and acute
    {0x0065, 0x0302, 0x00EA},  // latin small letter e with circumflex
    {0x0061, 0x0304, 0x0101},  // latin small letter a with macron
    {0x0065, 0x0304, 0x0113},  // latin small letter e with macron
    {0x0069, 0x0304, 0x012B},  // latin small letter i with macron
    {0x006F, 0x0304, 0x014D},  // latin small letter o with macron
    {0x0075, 0x0304, 0x016B},  // latin small letter u with macron
    {0x00FC, 0x0304, 0x01D6},  // latin small letter u with diaeresis and macron
    {0x0418, 0x0306, 0x0419},  // cyrillic capital letter short i
    {0x0438, 0x0306, 0x0439},  // cyrillic small letter short i
    {0x0075, 0x0308, 0x00FC},  // latin small letter u with diaeresis
    {0x0415, 0x0308, 0x0401},  // cyrillic capital letter io
    {0x0435, 0x0308, 0x0451},  // cyrillic small letter io
    {0x0061, 0x030C, 0x01CE},  // latin small letter a with caron
    {0x0065, 0x030C, 0x011B},  // latin small letter e with caron
    {0x0069, 0x030C, 0x01D0},  // latin small letter i with caron
    {0x006E, 0x030C, 0x0148},  // latin small letter n with caron
    {0x006F, 0x030C, 0x01D2},  // latin small letter o with caron
    {0x0075, 0x030C, 0x01D4},  // latin small letter u with caron
    {0x00FC, 0x030C, 0x01DA},  // latin small letter u with diaeresis and caron
    {0x003C, 0x0338, 0x226E},  // not less-than
    {0x003D, 0x0338, 0x2260},  // not equal to
    {0x003E, 0x0338, 0x226F},  // not greater-than
    {0x304B, 0x3099, 0x304C},  // hiragana letter ga
    {0x304D, 0x3099, 0x304E},  // hiragana letter gi
    {0x304F, 0x3099, 0x3050},  // hiragana letter gu
    {0x3051, 0x3099, 0x3052},  // hiragana letter ge
    {0x3053, 0x3099, 0x3054},  // hiragana letter go
    {0x3055, 0x3099, 0x3056},  // hiragana letter za
    {0x3057, 0x3099, 0x3058},  // hiragana letter zi
    {0x3059, 0x3099, 0x305A},  // hiragana letter zu
    {0x305B, 0x3099, 0x305C},  // hiragana letter ze
    {0x305D, 0x3099, 0x305E},  // hiragana letter zo
    {0x305F, 0x3099, 0x3060},  // hiragana letter da
    {0x3061, 0x3099, 0x3062},  // hiragana letter di
    {0x3064, 0x3099, 0x3065},  // hiragana letter du
    {0x3066, 0x3099, 0x3067},  // hiragana letter de
    {0x3068, 0x3099, 0x3069},  // hiragana letter do
    {0x306F, 0x3099, 0x3070},  // hiragana letter ba
    {0x3072, 0x3099, 0x3073},  // hiragana letter bi
    {0x3075, 0x3099, 0x3076},  // hiragana letter bu
    {0x3078, 0x3099, 0x3079},  // hiragana letter be
    {0x307B, 0x3099, 0x307C},  // hiragana letter bo
    {0x309D, 0x3099, 0x309E},  // hiragana voiced iteration mark
    {0x30A6, 0x3099, 0x30F4},  // katakana letter vu
    {0x30AB, 0x3099, 0x30AC},  // katakana letter ga
    {0x30AD, 0x3099, 0x30AE},  // katakana letter gi
    {0x30AF, 0x3099, 0x30B0},  // katakana letter gu
    {0x30B1, 0x3099, 0x30B2},  // katakana letter ge
    {0x30B3, 0x3099, 0x30B4},  // katakana letter go
    {0x30B5, 0x3099, 0x30B6},  // katakana letter za
    {0x30B7, 0x3099, 0x30B8},  // katakana letter zi
    {0x30B9, 0x3099, 0x30BA},  // katakana letter zu
    {0x30BB, 0x3099, 0x30BC},  // katakana letter ze
    {0x30BD, 0x3099, 0x30BE},  // katakana letter zo
    {0x30BF, 0x3099, 0x30C0},  // katakana letter da
    {0x30C1, 0x3099, 0x30C2},  // katakana letter di
    {0x30C4, 0x3099, 0x30C5},  // katakana letter du
    {0x30C6, 0x3099, 0x30C7},  // katakana letter de
    {0x30C8, 0x3099, 0x30C9},  // katakana letter do
    {0x30CF, 0x3099, 0x30D0},  // katakana letter ba
    {0x30D2, 0x3099, 0x30D3},  // katakana letter bi
    {0x30D5, 0x3099, 0x30D6},  // katakana letter bu
    {0x30D8, 0x3099, 0x30D9},  // katakana letter be
    {0x30DB, 0x3099, 0x30DC},  // katakana letter bo
    {0x30FD, 0x3099, 0x30FE},  // katakana voiced iteration mark
    {0x306F, 0x309A, 0x3071},  // hiragana letter pa
    {0x3072, 0x309A, 0x3074},  // hiragana letter pi
    {0x3075, 0x309A, 0x3077},  // hiragana letter pu
    {0x3078, 0x309A, 0x307A},  // hiragana letter pe
    {0x307B, 0x309A, 0x307D},  // hiragana letter po
    {0x30CF, 0x309A, 0x30D1},  // katakana letter pa
    {0x30D2, 0x309A, 0x30D4},  // katakana letter pi
    {0x30D5, 0x309A, 0x30D7},  // katakana letter pu
    {0x30D8, 0x309A, 0x30DA},  // katakana letter pe
    {0x30DB, 0x309A, 0x30DD},  // katakana letter po
});

constexpr bool sortedByMarkThenBase() {
    for (std::size_t i = 1; i < kComposites.size(); ++i) {
        const Composite& before = kComposites[i - 1];
        const Composite& after = kComposites[i];
        if (std::tie(before.mark, before.base) >= std::tie(after.mark, after.base)) {
            return false;
        }
    }
    return true;
}
static_assert(sortedByMarkThenBase());

}  // namespace

std::optional<char16_t> composed(char16_t base, char16_t mark) {
    const auto* const found =
        std::lower_bound(kComposites.begin(), kComposites.end(), std::tie(mark, base),
                         [](const Composite& entry, const std::tuple<char16_t&, char16_t&>& key) {
                             return std::tie(entry.mark, entry.base) < key;
                         });
    if (found == kComposites.end() || found->mark != mark || found->base != base) {
        return std::nullopt;
    }
    return found->character;
}

}  // namespace moxilo::text
