#include "moxilo/text/codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "code_page_936.h"
#include "composition.h"
#include "text_conversion.h"

namespace moxilo::text {
namespace {

using cp936::kWideReplacement;

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

constexpr std::size_t kWordBytes = 8;
constexpr std::size_t kAsciiBlockBytes = 2 * kWordBytes;
constexpr std::size_t kUnitsPerWord = 64;  // bits in a word of IndexedWide's two-byte marks

// True when the eight bytes from `bytes` on are all ASCII.
bool isAsciiWord(const char* bytes) {
    constexpr std::uint64_t kHighBits = 0x8080'8080'8080'8080;
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof(word));
    return (word & kHighBits) == 0;
}

// The characters of `text` as UTF-16 into `out`, until `out` is full or the Text ends;
// returns the number of units written. When `twoByteUnits` is given, the bit of every
// unit that came from a two-byte character is set in it (one bit a unit, from unit 0).
std::size_t decodeText(std::string_view text, std::span<char16_t> out,
                       std::uint64_t* twoByteUnits) {
    const cp936::UnitTable& units = cp936::unitTable();
    std::size_t at = 0;
    std::size_t written = 0;
    while (written < out.size() && at < text.size()) {
        // Pages are mostly markup: ASCII widens eight bytes at a time.
        while (out.size() - written >= kWordBytes && text.size() - at >= kWordBytes &&
               isAsciiWord(text.data() + at)) {
            for (std::size_t byte = 0; byte < kWordBytes; ++byte) {
                out[written + byte] = static_cast<unsigned char>(text[at + byte]);
            }
            written += kWordBytes;
            at += kWordBytes;
        }
        if (written < out.size() && at < text.size()) {
            const auto lead = static_cast<unsigned char>(text[at]);
            if (conversionLength(text, at) == 2) {
                out[written] = units[lead << 8 | static_cast<unsigned char>(text[at + 1])];
                if (twoByteUnits != nullptr) {
                    twoByteUnits[written / kUnitsPerWord] |= std::uint64_t{1}
                                                             << written % kUnitsPerWord;
                }
                at += 2;
            } else {
                out[written] = units[lead];
                ++at;
            }
            ++written;
        }
    }
    return written;
}

// A Text written through a buffer sized beforehand, so a character costs a store or two.
class TextBuilder {
public:
    explicit TextBuilder(std::size_t expectedSize) : text_(expectedSize, '\0') {}

    // A character of code page 936 as cp936::byteTable() holds it.
    void appendCharacter(std::uint16_t bytes) {
        makeRoom(2);
        if (bytes > 0xFF) {
            text_[size_++] = static_cast<char>(bytes >> 8);
        }
        text_[size_++] = static_cast<char>(bytes & 0xFF);
    }

    void appendSurrogatePair(char16_t high, char16_t low) {
        text_.resize(size_);
        cp936::appendSurrogatePair(text_, high, low);
        size_ = text_.size();
        text_.resize(text_.capacity());
    }

    Text take() && {
        text_.resize(size_);
        return std::move(text_);
    }

private:
    void makeRoom(std::size_t bytes) {
        if (text_.size() - size_ < bytes) {
            text_.resize(std::max(2 * text_.size(), size_ + bytes));
        }
    }

    Text text_;
    std::size_t size_ = 0;
};

struct Utf8Character {
    char32_t codePoint;
    std::size_t length;
};

// The UTF-8 character at `position` (its first byte 0x80 or above) as iconv reads UTF-8:
// the shortest form only, no surrogates, nothing above U+10FFFF. Anything else is one
// byte that does not convert, U+FFFD.
Utf8Character decodeUtf8(std::string_view utf8, std::size_t position) {
    constexpr Utf8Character kBadByte{kWideReplacement, 1};
    const auto byteAt = [&](std::size_t offset) -> unsigned {
        return position + offset < utf8.size() ? static_cast<unsigned char>(utf8[position + offset])
                                               : 0;
    };
    const unsigned lead = byteAt(0);
    std::size_t length = 0;
    unsigned secondLow = 0x80;  // the second byte's range narrows to forbid the bad forms
    unsigned secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        secondLow = lead == 0xE0 ? 0xA0 : 0x80;   // overlong
        secondHigh = lead == 0xED ? 0x9F : 0xBF;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        secondLow = lead == 0xF0 ? 0x90 : 0x80;   // overlong
        secondHigh = lead == 0xF4 ? 0x8F : 0xBF;  // above U+10FFFF
    } else {
        return kBadByte;
    }
    char32_t codePoint = lead & (0x7F >> length);
    for (std::size_t offset = 1; offset < length; ++offset) {
        const unsigned byte = byteAt(offset);
        if (byte < (offset == 1 ? secondLow : 0x80) || byte > (offset == 1 ? secondHigh : 0xBF)) {
            return kBadByte;
        }
        codePoint = codePoint << 6 | (byte & 0x3F);
    }
    return {codePoint, length};
}

// The Text of a character beyond U+FFFF: what its surrogate pair converts to, cut to the
// UTF-8 bytes it takes the place of.
void supplementaryText(const Utf8Character& character, Text& text) {
    const char32_t offset = character.codePoint - 0x10000;
    text.clear();
    cp936::appendSurrogatePair(text, static_cast<char16_t>(0xD800 + (offset >> 10)),
                               static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
    text.resize(std::min(text.size(), character.length));
}

}  // namespace

Text wideToText(std::u16string_view wide, CompositeCheck compositeCheck) {
    const cp936::ByteTable& characters = cp936::byteTable();
    TextBuilder text(2 * wide.size());
    for (std::size_t position = 0; position < wide.size();) {
        char16_t unit = wide[position];
        if (isHighSurrogate(unit) && position + 1 < wide.size() &&
            isLowSurrogate(wide[position + 1])) {
            text.appendSurrogatePair(unit, wide[position + 1]);
            position += 2;
            continue;
        }
        ++position;
        while (compositeCheck == CompositeCheck::on && position < wide.size() &&
               isComposingMark(wide[position])) {
            const std::optional<char16_t> character = composed(unit, wide[position]);
            if (!character) {
                break;
            }
            unit = *character;
            ++position;
        }
        text.appendCharacter(characters[unit]);
    }
    return std::move(text).take();
}

std::size_t conversionLength(std::string_view text, std::size_t position) {
    if (position >= text.size()) {
        return 0;
    }
    const bool pair = cp936::isLeadByte(static_cast<unsigned char>(text[position])) &&
                      position + 1 < text.size() &&
                      cp936::isTrailByte(static_cast<unsigned char>(text[position + 1]));
    return pair ? 2 : 1;
}

std::size_t asciiRunEnd(std::string_view text, std::size_t from) {
    // Eight bytes at a time: pages are mostly markup.
    while (from + kWordBytes <= text.size() && isAsciiWord(text.data() + from)) {
        from += kWordBytes;
    }
    while (from < text.size() && static_cast<unsigned char>(text[from]) < 0x80) {
        ++from;
    }
    return from;
}

std::u16string toWide(std::string_view text) {
    // Titles and header values: convert on the stack, so the result is made once at its size
    // (mostly without touching the heap) instead of at the Text's size and then cut.
    constexpr std::size_t kShortText = 64;
    if (text.size() <= kShortText) {
        std::array<char16_t, kShortText> units;
        return std::u16string(units.data(), decodeText(text, units, nullptr));
    }
    std::u16string wide(text.size(), u'\0');
    wide.resize(decodeText(text, wide, nullptr));
    return wide;
}

std::size_t toWide(std::string_view text, std::span<char16_t> out) {
    return decodeText(text, out, nullptr);
}

IndexedWide::IndexedWide(std::string_view text)
    : units_(std::make_unique_for_overwrite<char16_t[]>(text.size())),
      twoByteUnits_(text.size() / kUnitsPerWord + 1) {
    unitCount_ = decodeText(text, {units_.get(), text.size()}, twoByteUnits_.data());
    wordStarts_.reserve(twoByteUnits_.size());
    std::size_t start = 0;
    for (const std::uint64_t marks : twoByteUnits_) {
        wordStarts_.push_back(start);
        start += kUnitsPerWord + static_cast<std::size_t>(std::popcount(marks));
    }
}

std::size_t IndexedWide::byteOffset(std::size_t unit) const {
    unit = std::min(unit, unitCount_);
    const std::size_t word = unit / kUnitsPerWord;
    const std::uint64_t before = (std::uint64_t{1} << unit % kUnitsPerWord) - 1;
    return wordStarts_[word] + unit % kUnitsPerWord +
           static_cast<std::size_t>(std::popcount(twoByteUnits_[word] & before));
}

Text fromWide(std::u16string_view wide) {
    return wideToText(wide.substr(0, wide.find(u'\0')), CompositeCheck::on);
}

std::string toWideBytes(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    std::string bytes;
    for (const char16_t unit : toWide(text)) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    bytes.append(sizeof(char16_t), '\0');
    return bytes;
}

Text fromWideBytes(std::string_view bytes) {
    std::u16string wide(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < wide.size(); ++i) {
        wide[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    return fromWide(wide);
}
void utf8ToTextInPlace(std::string& bytes) {
    // No character takes more bytes in Text than in UTF-8, so the Text is written behind the
    // place it is read from, in the same memory: a page needs no second copy.
    const cp936::ByteTable& characters = cp936::byteTable();
    const std::string_view utf8 = bytes;
    char* const out = bytes.data();
    std::size_t written = 0;
    Text pair;
    for (std::size_t position = 0; position < utf8.size();) {
        const std::size_t asciiEnd = asciiRunEnd(utf8, position);
        if (written != position) {
            std::memmove(out + written, out + position, asciiEnd - position);
        }
        written += asciiEnd - position;
        position = asciiEnd;
        if (position == utf8.size()) {
            break;
        }
        const Utf8Character character = decodeUtf8(utf8, position);
        position += character.length;
        if (character.codePoint > 0xFFFF) {
            supplementaryText(character, pair);
            std::copy_n(pair.data(), pair.size(), out + written);
            written += pair.size();
        } else {
            const std::uint16_t text = characters[character.codePoint];
            if (text > 0xFF) {
                out[written++] = static_cast<char>(text >> 8);
            }
            out[written++] = static_cast<char>(text & 0xFF);
        }
    }
    bytes.resize(written);
}

Text utf8ToText(std::string_view utf8) {
    Text text(utf8);
    utf8ToTextInPlace(text);
    return text;
}

WideText utf8ToWideViaText(std::string_view utf8) {
    // No UTF-8 byte gives more than one unit, the unit of its character's Text: code page 936
    // holds no character beyond U+FFFF, so such a character's Text is "?" or nothing.
    const cp936::UnitTable& roundTrip = cp936::roundTripTable();
    WideText wide(utf8.size());
    char16_t* const out = wide.data();
    std::size_t written = 0;
    Text pair;
    for (std::size_t position = 0; position < utf8.size();) {
        // Pages are mostly markup: ASCII is checked and widened a block at a time, in one
        // pass. The block is copied out first, so the compiler knows the stores cannot
        // change it and widens it in vector registers.
        while (utf8.size() - position >= kAsciiBlockBytes) {
            std::array<unsigned char, kAsciiBlockBytes> block;
            std::memcpy(block.data(), utf8.data() + position, kAsciiBlockBytes);
            if (!isAsciiWord(utf8.data() + position) ||
                !isAsciiWord(utf8.data() + position + kWordBytes)) {
                break;
            }
            for (std::size_t byte = 0; byte < kAsciiBlockBytes; ++byte) {
                out[written + byte] = block[byte];
            }
            written += kAsciiBlockBytes;
            position += kAsciiBlockBytes;
        }
        if (position == utf8.size()) {
            break;
        }
        if (static_cast<unsigned char>(utf8[position]) < 0x80) {
            out[written++] = static_cast<unsigned char>(utf8[position++]);
            continue;
        }
        const Utf8Character character = decodeUtf8(utf8, position);
        position += character.length;
        if (character.codePoint > 0xFFFF) {
            // As utf8ToTextInPlace writes it; its Text holds whole characters, so it widens
            // alike on its own.
            supplementaryText(character, pair);
            written += decodeText(pair, {out + written, wide.capacity() - written}, nullptr);
        } else {
            out[written++] = roundTrip[character.codePoint];
        }
    }
    wide.setSize(written);
    return wide;
}

}  // namespace moxilo::text
