/*
 * Builds and merges cookie lists held as name=value entries joined by "; ". cookieMerge folds a
 * new list into an old one, new entries winning by name and "=deleted" entries dropped.
 * responseCookies collects the cookie part of each Set-Cookie line in a header block;
 * passOnCookies runs normalizeSetCookieNames on the block first.
 */
#include "moxilo/net/cookies.h"

#include <algorithm>
#include <vector>

#include "moxilo/text/text_utils.h"

namespace moxilo::net {

using text::Text;
namespace {

constexpr std::string_view kListSeparator = "; ";
constexpr std::string_view kDeletedSuffix = "=deleted";
constexpr std::string_view kSetCookie = "Set-Cookie";
constexpr std::string_view kSetCookieKey = "Set-Cookie:";

// Each entry followed by the separator, without the final separator.
Text joinEntries(std::span<const Text> entries, std::string_view separator) {
    Text joined;
    for (const Text& entry : entries) {
        joined.append(entry).append(separator);
    }
    // Subtracting at most the string's size keeps an empty result empty; entries "a" and "b" give
    // "a; b; ", cut to "a; b".
    joined.resize(joined.size() - std::min(joined.size(), separator.size()));
    return joined;
}

}  // namespace

Text cookieName(std::string_view entry) {
    const std::size_t equals = text::findText(entry, "=");
    return text::trimBlanks(entry.substr(0, equals));
}

bool cookieNamePresent(std::span<const Text> entries, std::string_view name) {
    return std::ranges::any_of(entries,
                               [name](const Text& entry) { return cookieName(entry) == name; });
}

std::int32_t entryIndex(std::span<const Text> entries, std::string_view value) {
    const auto found = std::ranges::find(entries, value);
    // Positions are 1-based and -1 means absent, so the first entry reports 1.
    return found == entries.end() ? -1 : static_cast<std::int32_t>(found - entries.begin()) + 1;
}

Text distinctEntries(std::string_view text, std::string_view separator) {
    std::vector<Text> kept;
    for (Text& piece : text::splitText(text, separator)) {
        if (entryIndex(kept, piece) == -1) {
            kept.push_back(std::move(piece));
        }
    }
    return joinEntries(kept, separator);
}

Text cookieMerge(Text& oldList, Text& newList) {
    // Both lists are cleaned in place, so the caller's lists change too, and entries can then be
    // split on a bare ";".
    oldList = text::removeBlanks(oldList);
    newList = text::removeBlanks(newList);

    std::vector<Text> working = text::splitText(newList, ";");
    // New entries come first, and an old one survives only if no new entry shares its name: old
    // "a=1;b=2" and new "a=3" give "a=3; b=2".
    for (Text& piece : text::splitText(oldList, ";")) {
        if (!cookieNamePresent(working, cookieName(piece))) {
            working.push_back(std::move(piece));
        }
    }
    // Dropping after the merge lets a new "x=deleted" also remove the old x.
    std::erase_if(working, [](const Text& entry) { return entry.ends_with(kDeletedSuffix); });

    oldList = distinctEntries(joinEntries(working, kListSeparator), kListSeparator);
    return oldList;
}

Text normalizeSetCookieNames(std::string_view headerBlock) {
    return text::replaceAll(headerBlock, kSetCookie, kSetCookie, text::LetterCase::ignored);
}

Text responseCookies(std::string_view headerBlock) {
    std::vector<Text> cookies;
    for (const Text& line : text::splitText(headerBlock, "\r\n")) {
        if (!text::containsText(line, kSetCookie)) {
            continue;
        }
        // "Set-Cookie: id=7; Path=/" yields " id=7", trimmed to "id=7".
        const Text value =
            text::containsText(line, ";")
                ? text::textBetween(line, kSetCookieKey, ";")
                : text::replaceAll(line, kSetCookieKey, "", text::LetterCase::ignored);
        Text cookie = text::trimBlanks(value);
        if (!cookie.empty()) {
            cookies.push_back(std::move(cookie));
        }
    }
    return joinEntries(cookies, kListSeparator);
}

}  // namespace moxilo::net
