#pragma once
// Finds the matches of one pattern in one UTF-16 subject, in the matchers' one dialect.

#include <stop_token>
#include <string_view>

#include "match_table.h"

namespace moxilo::regex {

struct SearchOptions {
    bool ignoreCase = true;
    bool multiline = true;
    bool global = true;
    // False runs the interpreter alone, as where the JIT is not available.
    bool jit = true;
    // True checks the subject once, before the first match: one that is not well-formed
    // UTF-16 gives up with no matches. False trusts it (text::toWide makes it well-formed).
    bool checkSubject = false;
};

enum class SearchEnd {
    complete,        // every match was found
    invalidPattern,  // the pattern does not compile; nothing was searched
    gaveUp,          // match limit, too many groups of matches to keep, or memory
    stopped,         // the stop was requested
};

struct SearchResult {
    SearchEnd end = SearchEnd::invalidPattern;
    // Every match found before the search ended, in subject order.
    MatchTable matches;
};

// Every match (only the first unless global), offsets in UTF-16 units. Unless the options ask
// for a check, the subject must be well-formed UTF-16, as text::toWide makes it.
// Requesting `stop` ends the search soon after, within a search call too.
SearchResult searchPattern(std::u16string_view pattern, std::u16string_view subject,
                           const SearchOptions& options, const std::stop_token& stop = {});

}  // namespace moxilo::regex
