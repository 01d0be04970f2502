// The text utilities and cookie lists over any arguments. The input holds up to four
// NUL-separated pieces: the text, two more texts (needle, marker, replacement or second
// cookie list) and option bytes (letter case, search start, textBetween's start).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "moxilo/net/cookies.h"
#include "moxilo/text/text_utils.h"

namespace {

using moxilo::fuzz::require;
namespace net = moxilo::net;
namespace text = moxilo::text;

// What the fourth piece selects; any value its bytes do not reach keeps its default.
struct Options {
    text::LetterCase letterCase = text::LetterCase::counts;
    std::size_t searchFrom = 0;
    std::optional<std::int32_t> betweenStart;
};

// Byte 0's lowest bit picks letter case, byte 1 is the search start (0 to 255), and bytes 2 to 5,
// copied in host byte order, give textBetween's start. With fewer than six bytes betweenStart
// stays empty; e.g. "\x01\x05" ignores case and searches from 5.
Options optionsFrom(std::string_view bytes) {
    Options options;
    if (!bytes.empty()) {
        options.letterCase =
            (bytes[0] & 1) != 0 ? text::LetterCase::ignored : text::LetterCase::counts;
    }
    if (bytes.size() > 1) {
        // Read as unsigned so a high byte gives up to 255 instead of a sign-extended huge value.
        options.searchFrom = static_cast<unsigned char>(bytes[1]);
    }
    std::int32_t start = 0;
    if (bytes.size() >= 2 + sizeof(start)) {
        // Copied rather than cast, since the bytes need not be aligned for an int.
        std::memcpy(&start, bytes.data() + 2, sizeof(start));
        options.betweenStart = start;
    }
    return options;
}

// Puts the separator between neighbouring pieces, none before the first; {"a", "b"} with ", "
// gives "a, b", and no pieces give empty text.
text::Text joined(const std::vector<text::Text>& pieces, std::string_view separator) {
    text::Text result;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        result.append(i == 0 ? "" : separator).append(pieces[i]);
    }
    return result;
}

// The first character start at or after `from` where the needle's bytes begin, or npos.
std::size_t firstByteMatch(std::string_view subject, std::string_view needle, std::size_t from) {
    // Steps by text::characterLength so only character starts are tried, then once past the end so
    // an empty needle can match at the text's size. Starts before from are stepped over, not
    // jumped to, since from may fall inside a character.
    for (std::size_t at = 0; at <= subject.size();
         at += at < subject.size() ? text::characterLength(subject, at) : 1) {
        if (at >= from && subject.substr(at).starts_with(needle)) {
            return at;
        }
    }
    return std::string_view::npos;
}

// Holds findText to a byte-by-byte search when letter case counts, and checks that replacing the
// needle by itself and splitting then rejoining give the text back; startsWithText and the
// case-aware replaceAll are only run.
void checkSearching(std::string_view subject, std::string_view needle, std::string_view other,
                    const Options& options) {
    const std::size_t found =
        text::findText(subject, needle, options.searchFrom, options.letterCase);
    if (found != std::string_view::npos) {
        require(found >= options.searchFrom && found + needle.size() <= subject.size(),
                "a match lies inside the text, at or after the start");
    }
    // With letter case ignored there is no reference search, so only the bounds above are checked.
    require(options.letterCase == text::LetterCase::ignored ||
                found == firstByteMatch(subject, needle, options.searchFrom),
            "the first match with letter case counting is the first equal bytes");
    text::startsWithText(subject, needle, options.letterCase);
    text::replaceAll(subject, needle, other, options.letterCase);
    require(text::replaceAll(subject, needle, needle) == subject,
            "replacing a needle by itself changes nothing");

    const std::vector<text::Text> pieces = text::splitText(subject, needle);
    // An empty needle gives no separator to rejoin with, so only the split itself runs.
    if (!needle.empty()) {
        const text::Text rejoined = joined(pieces, needle);
        // The second form allows for splitText leaving no empty piece after a needle at the text's
        // end.
        require(rejoined == subject || rejoined + text::Text(needle) == subject,
                "the pieces and separators make up the text");
    }
}

void checkTrimming(std::string_view subject) {
    const text::Text trimmed = text::trimBlanks(subject);
    // An empty trimmed text is found at position 0, so it always passes.
    require(subject.find(trimmed) != std::string_view::npos, "a trimmed text is part of it");
    require(text::removeBlanks(subject).size() <= subject.size(), "removing never adds bytes");
}

void checkBetween(std::string_view subject, std::string_view left, std::string_view right,
                  const Options& options) {
    const text::Text between = text::textBetween(subject, left, right, options.betweenStart,
                                                 options.letterCase == text::LetterCase::ignored);
    // As with trimming, an empty result is found in any text.
    require(subject.find(between) != std::string_view::npos, "what lies between is part of it");
    text::headerValue(subject);
}

// Merges the second list into a copy of the first, then checks that the "; "-separated result
// holds no entry ending in "=deleted" and no entry twice; entryIndex counts from 1, so entry i
// must first occur at i + 1.
void checkCookies(std::string_view oldList, std::string_view newList) {
    text::Text merged(oldList);
    text::Text returned(newList);
    net::cookieMerge(merged, returned);
    const std::vector<text::Text> entries = text::splitText(merged, "; ");
    for (std::size_t i = 0; i < entries.size(); ++i) {
        require(!entries[i].ends_with("=deleted"), "deleted cookies are gone");
        require(net::entryIndex(entries, entries[i]) == static_cast<std::int32_t>(i) + 1,
                "each merged entry occurs once");
    }
    // These calls only run; their results are not checked.
    net::cookieNamePresent(entries, net::cookieName(newList));
    net::distinctEntries(oldList, newList);
    net::responseCookies(net::normalizeSetCookieNames(oldList));
}

}  // namespace

// Any of the four pieces may be empty; the text also serves as the old cookie list and the first
// other piece as the new one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto [subject, first, second, optionBytes] =
        moxilo::fuzz::splitArguments<4>(moxilo::fuzz::asText(data, size));
    const Options options = optionsFrom(optionBytes);
    checkSearching(subject, first, second, options);
    checkTrimming(subject);
    checkBetween(subject, first, second, options);
    checkCookies(subject, first);
    return 0;
}
