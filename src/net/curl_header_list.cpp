/*
 * Turns a caller's block of CR LF separated header lines into a libcurl header list, and refuses
 * the whole block when any line lacks a valid name before its colon or holds CR, LF or NUL.
 * fromBlock remembers the one Cookie entry, adding an empty one when the block has none, along
 * with the block's cookie text. setCookiesBesidesTheBlocks later swaps only that entry's text.
 */
#include "moxilo/net/curl_header_list.h"

#include <algorithm>
#include <string>
#include <vector>

#include "moxilo/net/cookies.h"
#include "moxilo/text/text_utils.h"

namespace moxilo::net {
namespace {

bool isNameCharacter(char c) {
    return c > ' ' && c < 0x7F && c != ':';
}

// A line passes with a non-empty name before its first colon and no byte that would end it early:
// "X: 1" passes, but ": 1" and "X 1" fail.
bool isValidLine(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos ||
        !std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon),
                     isNameCharacter)) {
        return false;
    }
    return fitsOneHeaderLine(line);
}

// libcurl drops a "Name:" entry without a value; "Name;" is its way of sending one.
std::string asListEntry(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (line.find_first_not_of(' ', colon + 1) == std::string_view::npos) {
        return std::string(line.substr(0, colon)) + ";";
    }
    return std::string(line);
}

}  // namespace

bool fitsOneHeaderLine(std::string_view value) {
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

std::optional<CurlHeaderList> CurlHeaderList::fromBlock(std::string_view block) {
    CurlHeaderList headers;
    curl_slist* last = nullptr;
    for (const text::Text& line : text::splitText(block, "\r\n")) {
        if (!isValidLine(line) || !headers.append(asListEntry(line).c_str())) {
            return std::nullopt;
        }
        // `last` follows the tail, so the Cookie entry is known without walking the list: the
        // first entry is the head, and each later one is the node after the old tail.
        last = last == nullptr ? headers.list_.get() : last->next;
        const std::size_t colon = line.find(':');
        // Only a name that is exactly Cookie, in any letter case, counts, and a later Cookie line
        // replaces an earlier one as the entry kept.
        if (text::startsWithText(line, "Cookie:", text::LetterCase::ignored) &&
            colon + 1 == std::string_view("Cookie:").size()) {
            headers.cookieEntry_ = last;
            headers.cookieName_ = line.substr(0, colon);
            headers.blockCookies_ = text::trimBlanks(line.substr(colon + 1));
        }
    }
    if (headers.cookieEntry_ == nullptr) {
        // "Name:" sends nothing until cookies fill it.
        if (!headers.append("Cookie:")) {
            return std::nullopt;
        }
        // `last` is still the tail from before this append, so the new node is its next, or the
        // head for an empty block.
        headers.cookieEntry_ = last == nullptr ? headers.list_.get() : last->next;
    }
    headers.blockCookieEntry_ = headers.cookieEntry_->data;
    // An entry with nothing after the colon removes libcurl's own header of that name.
    for (const char* own : {"Accept:", "Expect:", "Content-Type:"}) {
        if (!headers.append(own)) {
            return std::nullopt;
        }
    }
    return headers;
}

bool CurlHeaderList::setCookiesBesidesTheBlocks(std::string_view more) {
    // Rebuilt from the block's cookies on every call, so calls do not pile up: block "a=1" with
    // `more` "b=2; a=3" gives "Cookie: a=1; b=2".
    std::string line = cookieName_ + ": " + blockCookies_;
    bool added = false;
    const std::vector<text::Text> own = text::splitText(blockCookies_, ";");
    for (const text::Text& entry : text::splitText(more, ";")) {
        const text::Text cookie = text::trimBlanks(entry);
        if (!cookie.empty() && !cookieNamePresent(own, cookieName(cookie))) {
            line.append(blockCookies_.empty() && !added ? "" : "; ").append(cookie);
            added = true;
        }
    }
    if (!added) {
        line = blockCookieEntry_;
    }
    // The entry's text must come from libcurl's allocator, which frees it with the list.
    CurlList replacement(curl_slist_append(nullptr, line.c_str()));
    if (!replacement) {
        return false;
    }
    // After the swap the list's entry holds the new text, and `replacement` holds the old text,
    // which goes with it.
    std::swap(replacement->data, cookieEntry_->data);
    return true;
}

bool appendToCurlList(CurlList& list, const char* entry) {
    curl_slist* grown = curl_slist_append(list.get(), entry);
    if (grown == nullptr) {
        return false;
    }
    // A grown non-empty list keeps its head, so a reset without release would free the list that
    // `grown` heads; on failure `list` stays as it was.
    static_cast<void>(list.release());  // the old head is part of the grown list
    list.reset(grown);
    return true;
}

bool CurlHeaderList::append(const char* line) {
    return appendToCurlList(list_, line);
}

}  // namespace moxilo::net
