#include "moxilo/text/text_utils.h"

#include <algorithm>
#include <cstring>

namespace moxilo::text {
namespace {

// Compares `needle` with the text at a character start. Bytes of two-byte characters
// compare exactly, so a second byte that looks like a letter is never folded.
bool matchesAt(std::string_view text, std::size_t at, std::string_view needle,
               LetterCase letterCase) {
    if (text.size() - at < needle.size()) {
        return false;
    }
    for (std::size_t offset = 0; offset < needle.size();) {
        const std::size_t length = characterLength(text, at + offset);
        for (std::size_t byte = 0; byte < length && offset + byte < needle.size(); ++byte) {
            const char ours = text[at + offset + byte];
            const char theirs = needle[offset + byte];
            const bool fold = letterCase == LetterCase::ignored && length == 1;
            if (fold ? asciiLower(ours) != asciiLower(theirs) : ours != theirs) {
                return false;
            }
        }
        offset += length;
    }
    return true;
}

bool isBlankAt(std::string_view text, std::size_t at) {
    return text[at] == ' ' || text.substr(at, kFullWidthSpace.size()) == kFullWidthSpace;
}

// The first character start at or after `from`, walking from `at`, itself a character start
// at or before `from`; text.size() or past it when the text ends first.
std::size_t characterStartFrom(std::string_view text, std::size_t at, std::size_t from) {
    while (at < from && at < text.size()) {
        at += characterLength(text, at);
    }
    return at;
}

// The first byte in [from, end) that equals `first` (in either letter case when case is
// ignored), or `end`.
std::size_t findByte(std::string_view text, std::size_t from, std::size_t end, char first,
                     LetterCase letterCase) {
    if (letterCase == LetterCase::counts) {
        const void* found = std::memchr(text.data() + from, first, end - from);
        return found == nullptr
                   ? end
                   : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    }
    const char folded = asciiLower(first);
    while (from < end && asciiLower(text[from]) != folded) {
        ++from;
    }
    return from;
}

constexpr std::size_t kRunPiece = 64;

// The first match at or after `at`, which must be a character start. Within a run of ASCII
// bytes every byte starts a character, so only the places that hold the needle's first byte
// are compared there.
std::size_t findFromCharacter(std::string_view text, std::string_view needle, std::size_t at,
                              LetterCase letterCase) {
    if (needle.empty()) {
        return at <= text.size() ? at : std::string_view::npos;
    }
    while (at < text.size()) {
        // Looked at a piece at a time, so that a search that ends early costs no more than
        // what it passed.
        const std::size_t runEnd = asciiRunEnd(text.substr(0, at + kRunPiece), at);
        for (at = findByte(text, at, runEnd, needle.front(), letterCase); at < runEnd;
             at = findByte(text, at + 1, runEnd, needle.front(), letterCase)) {
            if (matchesAt(text, at, needle, letterCase)) {
                return at;
            }
        }
        if (at < text.size()) {
            if (matchesAt(text, at, needle, letterCase)) {
                return at;
            }
            at += characterLength(text, at);
        }
    }
    return std::string_view::npos;
}

// Calls onMatch(offset) for every match of a non-empty `needle`, left to right without
// overlaps. Each search goes on from where the last match ended, so a long text with many
// matches (thousands of header lines) costs one pass.
template <typename OnMatch>
void forEachMatch(std::string_view text, std::string_view needle, LetterCase letterCase,
                  OnMatch onMatch) {
    for (std::size_t found = findFromCharacter(text, needle, 0, letterCase);
         found != std::string_view::npos;) {
        onMatch(found);
        const std::size_t next = characterStartFrom(text, found, found + needle.size());
        found = findFromCharacter(text, needle, next, letterCase);
    }
}

}  // namespace

std::size_t findText(std::string_view text, std::string_view needle, std::size_t from,
                     LetterCase letterCase) {
    const std::size_t at = characterStartFrom(text, 0, from);
    return at < from ? std::string_view::npos : findFromCharacter(text, needle, at, letterCase);
}

bool containsText(std::string_view text, std::string_view needle, LetterCase letterCase) {
    return findText(text, needle, 0, letterCase) != std::string_view::npos;
}

bool startsWithText(std::string_view text, std::string_view prefix, LetterCase letterCase) {
    return matchesAt(text, 0, prefix, letterCase);
}

Text replaceAll(std::string_view text, std::string_view from, std::string_view to,
                LetterCase letterCase) {
    if (from.empty()) {
        return Text(text);
    }
    Text result;
    result.reserve(text.size());
    std::size_t done = 0;
    forEachMatch(text, from, letterCase, [&](std::size_t found) {
        result.append(text.substr(done, found - done)).append(to);
        done = found + from.size();
    });
    result.append(text.substr(done));
    return result;
}

std::vector<Text> splitText(std::string_view text, std::string_view separator) {
    std::vector<Text> pieces;
    if (separator.empty()) {
        if (!text.empty()) {
            pieces.emplace_back(text);
        }
        return pieces;
    }
    std::size_t done = 0;
    forEachMatch(text, separator, LetterCase::counts, [&](std::size_t found) {
        pieces.emplace_back(text.substr(done, found - done));
        done = found + separator.size();
    });
    if (done < text.size()) {
        pieces.emplace_back(text.substr(done));
    }
    return pieces;
}

Text trimBlanks(std::string_view text) {
    std::size_t first = text.size();
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size(); at += characterLength(text, at)) {
        if (!isBlankAt(text, at)) {
            first = std::min(first, at);
            end = at + characterLength(text, at);
        }
    }
    return first < end ? Text(text.substr(first, end - first)) : Text();
}

char asciiLower(char byte) {
    return (byte >= 'A' && byte <= 'Z') ? static_cast<char>(byte - 'A' + 'a') : byte;
}

Text asciiLowerCased(std::string_view text) {
    Text lower(text);
    for (std::size_t at = 0; at < lower.size(); at += characterLength(lower, at)) {
        lower[at] = asciiLower(lower[at]);
    }
    return lower;
}

Text removeBlanks(std::string_view text) {
    Text result;
    result.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); at += characterLength(text, at)) {
        if (!isBlankAt(text, at)) {
            result.append(text.substr(at, characterLength(text, at)));
        }
    }
    return result;
}

Text textBetween(std::string_view text, std::string_view left, std::string_view right,
                 std::optional<std::int32_t> start, std::optional<bool> ignoreCase) {
    const Text leftMarker = replaceAll(left, kQuoteMarker, "\"");
    const Text rightMarker = replaceAll(right, kQuoteMarker, "\"");
    const LetterCase letterCase =
        ignoreCase.value_or(false) ? LetterCase::ignored : LetterCase::counts;
    const std::int32_t startPosition = start.value_or(0);
    const std::size_t from = startPosition < 1 ? 0 : static_cast<std::size_t>(startPosition) - 1;

    const std::size_t leftAt = findText(text, leftMarker, from, letterCase);
    if (leftAt == std::string_view::npos) {
        return {};
    }
    const std::size_t valueAt = leftAt + leftMarker.size();
    const std::size_t rightAt = findText(text, rightMarker, valueAt, letterCase);
    if (rightAt == std::string_view::npos) {
        return {};
    }
    return Text(text.substr(valueAt, rightAt - valueAt));
}

Text headerValue(std::string_view line) {
    const std::size_t colon = findText(line, ":");
    return colon == std::string_view::npos ? Text() : trimBlanks(line.substr(colon + 1));
}

}  // namespace moxilo::text
