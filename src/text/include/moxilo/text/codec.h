#pragma once
// Conversions between the program's Text (byte strings in code page 936, GBK)
// and the other encodings the program meets: UTF-16, UTF-8 and the charsets
// that web pages declare. No conversion reports an error: input that does not
// convert becomes one default character (U+FFFD in UTF-16, "?" in Text) and the
// conversion goes on after it. Pages in the charsets they declare: page_encoding.h.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace moxilo::text {

// Code page 936 bytes, without NUL bytes.
using Text = std::string;

// Length in bytes of the Text character at `position`: 2 from a byte of 0x80 or more (1
// when the Text ends after it), 1 from any other byte, 0 at or past the end. Searches and
// character steps go by this.
inline std::size_t characterLength(std::string_view text, std::size_t position) {
    if (position >= text.size()) {
        return 0;
    }
    const bool twoBytes = static_cast<unsigned char>(text[position]) >= 0x80;
    return twoBytes && position + 1 < text.size() ? 2 : 1;
}

// Length in bytes of what starts at `position` and becomes one UTF-16 unit in toWide: 2 for
// a lead byte 0x81..0xFE followed by a trail byte 0x40..0x7E or 0x80..0xFE, otherwise 1;
// 0 at or past the end. Stepping with this function walks a Text and its UTF-16 form in
// step (IndexedWide's offsets).
std::size_t conversionLength(std::string_view text, std::size_t position);

// End of the run of ASCII bytes (below 0x80) that starts at `from`: the first byte at or
// after `from` that is 0x80 or above, or text.size(). Each such byte is one character.
std::size_t asciiRunEnd(std::string_view text, std::size_t from);

// Text to UTF-16. The terminator is not stored in a std::u16string. The result is always
// well-formed UTF-16: no Text character, valid or not, becomes a surrogate.
std::u16string toWide(std::string_view text);

// Text to UTF-16 into a buffer the caller owns (a QString's, say): the longest run of whole
// characters from the start that fits. Returns the number of units written; `out` never
// needs more units than `text` has bytes.
std::size_t toWide(std::string_view text, std::span<char16_t> out);

// toWide(text) together with the way back from its unit offsets to byte offsets of the
// Text, for a caller that searches the UTF-16 form and reports places in the Text.
class IndexedWide {
public:
    explicit IndexedWide(std::string_view text);

    std::u16string_view units() const { return {units_.get(), unitCount_}; }

    // Where the character that became unit `unit` starts in the Text; the Text's size for
    // units().size() and beyond. Constant time.
    std::size_t byteOffset(std::size_t unit) const;

private:
    std::unique_ptr<char16_t[]> units_;  // as many as the Text has bytes, the first unitCount_ used
    std::size_t unitCount_ = 0;
    std::vector<std::uint64_t> twoByteUnits_;  // bit u: unit u came from a two-byte character
    std::vector<std::size_t> wordStarts_;      // byte offset of unit 64 * k
};

// UTF-16 to Text, up to the first zero unit (or all units when there is none). A character
// followed by combining marks converts as the precomposed character when code page 936
// holds one: "e" and U+0301 give "é" (A8 A6).
Text fromWide(std::u16string_view wide);

// Text as the wire form of wide text: UTF-16LE bytes ending in one zero unit
// ("abc" gives 8 bytes); the empty Text gives no bytes at all.
std::string toWideBytes(std::string_view text);

// UTF-16LE bytes (with or without a terminator, an odd last byte ignored) to Text,
// up to the first zero unit.
Text fromWideBytes(std::string_view bytes);

// UTF-8 bytes to Text. The whole input converts; a NUL byte stays a NUL byte.
Text utf8ToText(std::string_view utf8);

// UTF-16 of a whole page. Its buffer is not filled before it is written (a page is megabytes)
// and stays where it is when the WideText moves, so views into it outlive the move.
class WideText {
public:
    WideText() = default;
    // Room for `capacity` units, none of them written yet; the text is empty.
    explicit WideText(std::size_t capacity)
        : units_(std::make_unique_for_overwrite<char16_t[]>(capacity)), capacity_(capacity) {}

    char16_t* data() { return units_.get(); }
    std::size_t capacity() const { return capacity_; }
    // The first `size` units, all written by now, are the text.
    void setSize(std::size_t size) { size_ = std::min(size, capacity_); }

    std::u16string_view view() const { return {units_.get(), size_}; }
    operator std::u16string_view() const { return view(); }  // reads as a std::u16string does
    friend bool operator==(const WideText& wide, std::u16string_view other) {
        return wide.view() == other;
    }

private:
    std::unique_ptr<char16_t[]> units_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

// toWide(utf8ToText(utf8)) in one pass, with no Text between: every character that code page
// 936 lacks is "?" as in the Text, and the result is as well-formed as toWide's.
WideText utf8ToWideViaText(std::string_view utf8);

// Percent decoding: "%" and two hexadecimal digits (either case) give that byte, except
// that "%00" gives nothing; a digit missing because the text ends counts as 0 ("%" at the
// end gives nothing, "%4" there gives "@"). "+" and every other byte, a malformed escape
// included, pass through unchanged. With convertFromUtf8 the decoded bytes are then read as UTF-8.
Text percentDecode(std::string_view text, bool convertFromUtf8 = false);

// toWide(percentDecode(text, true)) with no Text between: the form in which a page that
// arrived as UTF-8 is searched and shown.
WideText percentDecodeToWide(std::string_view text);

}  // namespace moxilo::text
