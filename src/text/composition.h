#pragma once
// Canonical composition limited to what code page 936 can hold: a letter followed by a
// combining mark becomes the precomposed character when the code page has one ("e" and
// U+0301 become the code page's "é"), so decomposed text does not turn into "?".

#include <optional>

namespace moxilo::text {

// True for the combining marks that compose with some character of code page 936.
inline bool isComposingMark(char16_t unit) {
    return (unit >= 0x0300 && unit <= 0x0338) || unit == 0x3099 || unit == 0x309A;
}

// The precomposed character of `base` followed by `mark`, when code page 936 holds one.
// A result can be a base again: "u", U+0308 and U+0304 give "ǖ" through "ü".
std::optional<char16_t> composed(char16_t base, char16_t mark);

}  // namespace moxilo::text
