// Percent decoding and the code page conversions over any bytes. Beyond not crashing,
// the promises the matcher and the page client build on must hold: one well-formed UTF-16
// unit per Text character, offsets that map back, and a text that went through the
// conversions once comes back as it is.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "moxilo/text/codec.h"
#include "moxilo/text/page_encoding.h"
#include "moxilo/text/text_to_utf8.h"

namespace {

using moxilo::fuzz::require;
namespace text = moxilo::text;

// Labels a page may declare, besides the name the input gives: the common ones, and
// stateful or multi-character ones whose converters have had faults of their own.
constexpr std::array<std::string_view, 18> kLabels = {
    "utf-8",           "gbk",           "big5",         "shift_jis",
    "euc-kr",          "iso-8859-1",    "utf-16",       "iso-2022-jp",
    "gb18030",         "koi8-r",        "windows-1252", "windows-1258",
    "windows-1255",    "euc-jp",        "ibm866",       "x-mac-cyrillic",
    "iso-2022-cn-ext", "x-user-defined"};

std::size_t unitSequenceCount(std::string_view bytes) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < bytes.size(); at += text::conversionLength(bytes, at)) {
        ++count;
    }
    return count;
}

void checkAsciiRuns(std::string_view input) {
    for (std::size_t from = 0; from < input.size(); from = text::asciiRunEnd(input, from) + 1) {
        const std::size_t end = text::asciiRunEnd(input, from);
        const auto high = std::find_if(input.begin() + static_cast<std::ptrdiff_t>(from),
                                       input.end(), [](char c) { return (c & 0x80) != 0; });
        const auto expected = static_cast<std::size_t>(high - input.begin());
        require(end == expected, "an ASCII run ends at the first byte of 0x80 or more");
    }
}

void checkPercentDecode(std::string_view input) {
    require(text::percentDecode(input).size() <= input.size(), "decoding never adds bytes");
    text::percentDecode(input, true);
}

bool isSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// The matcher searches toWide's units without checking them, and maps its offsets back
// through IndexedWide; the buffer form must agree with the string form.
void checkWideForms(std::string_view input, const std::u16string& wide) {
    require(wide.size() == unitSequenceCount(input), "toWide gives one unit per character");
    require(std::none_of(wide.begin(), wide.end(), isSurrogate),
            "no character becomes a surrogate");

    const text::IndexedWide indexed(input);
    require(indexed.units() == wide, "IndexedWide holds toWide's units");
    std::size_t unit = 0;
    for (std::size_t at = 0; at < input.size(); at += text::conversionLength(input, at)) {
        require(indexed.byteOffset(unit++) == at, "a unit maps back to its character's start");
    }
    require(
        indexed.byteOffset(unit) == input.size() && indexed.byteOffset(unit + 1) == input.size(),
        "units past the end map to the end");

    const std::size_t room = input.empty() ? 0 : static_cast<unsigned char>(input[0]);
    std::u16string buffer(room, u'\0');
    const std::size_t written = text::toWide(input, buffer);
    require(
        written == std::min(room, wide.size()) && std::u16string_view(buffer).substr(0, written) ==
                                                      std::u16string_view(wide).substr(0, written),
        "a buffer takes the characters that fit, as toWide converts them");
}

void checkRoundTrips(std::string_view input) {
    const std::u16string wide = text::toWide(input);
    checkWideForms(input, wide);

    // What does not convert became "?" on the way: a second trip changes nothing.
    const text::Text once = text::fromWide(wide);
    require(text::fromWide(text::toWide(once)) == once, "Text survives UTF-16 and back");
    require(text::fromWideBytes(text::toWideBytes(input)) == once,
            "the wire form of wide text converts like toWide");
    if (input.find('\0') == std::string_view::npos) {
        require(text::utf8ToText(text::textToUtf8(input)) == once, "Text survives UTF-8 and back");
    }
}

// The cap is the input's own size, so that pages that grow in decoding reach it.
void checkDecoding(std::string_view bytes, const text::PageEncoding& encoding) {
    const std::optional<std::string> page = text::decodeToUtf8(bytes, encoding, bytes.size());
    require(!page || page->size() <= bytes.size(), "a decoded page never passes its cap");
    require(!page || page->find('\0') == std::string::npos, "a decoded page ends before a NUL");
}

void checkCharsets(std::string_view input) {
    const auto [name, bytes] = moxilo::fuzz::splitArguments<2>(input);
    if (const std::optional<text::PageEncoding> named = text::pageEncodingForLabel(name)) {
        checkDecoding(bytes, *named);
    }
    const std::size_t pick = name.empty() ? 0 : static_cast<unsigned char>(name.front());
    const std::optional<text::PageEncoding> picked =
        text::pageEncodingForLabel(kLabels[pick % kLabels.size()]);
    require(picked.has_value(), "every label of the list names an encoding");
    checkDecoding(bytes, *picked);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = moxilo::fuzz::asText(data, size);
    checkAsciiRuns(input);
    checkPercentDecode(input);
    checkRoundTrips(input);
    text::utf8ToText(input);
    text::fromWideBytes(input);  // any UTF-16, lone surrogates included
    checkCharsets(input);
    return 0;
}
