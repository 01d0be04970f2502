#include <algorithm>
#include <optional>

#include "moxilo/text/codec.h"
#include "text_conversion.h"

namespace moxilo::text {
namespace {

std::optional<unsigned> hexDigitValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return static_cast<unsigned>(digit - '0');
    }
    if (digit >= 'A' && digit <= 'F') {
        return static_cast<unsigned>(digit - 'A' + 10);
    }
    if (digit >= 'a' && digit <= 'f') {
        return static_cast<unsigned>(digit - 'a' + 10);
    }
    return std::nullopt;
}

// The byte that "%" and `digits` stand for. A digit that the text ended before counts as 0;
// a character that is no hexadecimal digit makes the escape malformed.
std::optional<char> escapedByte(std::string_view digits) {
    constexpr std::size_t kDigits = 2;
    unsigned value = 0;
    for (std::size_t index = 0; index < kDigits; ++index) {
        const auto digit = index < digits.size() ? hexDigitValue(digits[index]) : 0U;
        if (!digit) {
            return std::nullopt;
        }
        value = value * 16 + *digit;
    }
    return static_cast<char>(value);
}

}  // namespace

Text percentDecode(std::string_view text, bool convertFromUtf8) {
    if (convertFromUtf8 && text.find('%') == std::string_view::npos) {
        return utf8ToText(text);  // pages seldom hold escapes: no decoded copy to convert
    }
    Text decoded;
    decoded.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t escape = std::min(text.find('%', position), text.size());
        decoded.append(text.substr(position, escape - position));
        if (escape == text.size()) {
            break;
        }
        const std::string_view digits = text.substr(escape + 1, 2);  // fewer at the end
        if (const auto byte = escapedByte(digits)) {
            if (*byte != '\0') {
                decoded.push_back(*byte);
            }
            position = escape + 1 + digits.size();
        } else {
            decoded.push_back('%');  // malformed: the "%" and what follows pass through as they are
            position = escape + 1;
        }
    }
    if (convertFromUtf8) {
        utf8ToTextInPlace(decoded);
    }
    return decoded;
}

WideText percentDecodeToWide(std::string_view text) {
    // The escapes first: together with the bytes around them they may form one character.
    return text.find('%') == std::string_view::npos ? utf8ToWideViaText(text)
                                                    : utf8ToWideViaText(percentDecode(text));
}

}  // namespace moxilo::text
