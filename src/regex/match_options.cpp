/*
 * Turns the matchers' MatchOptions into what the search takes. It replaces quote markers in the
 * pattern when asked, fills in each option's default, and maps the search's end to a ScanEnd.
 */
#include "match_options.h"

#include "moxilo/text/text_utils.h"

namespace moxilo::regex {
namespace {

using text::kQuoteMarker;

Text withQuotesForMarkers(std::string_view pattern) {
    Text result;
    std::size_t position = 0;
    // Each find resumes after the last marker, so markers are replaced left to right. "#引号a#引号"
    // becomes "\"a\"".
    for (std::size_t marker = pattern.find(kQuoteMarker); marker != std::string_view::npos;
         marker = pattern.find(kQuoteMarker, position)) {
        result.append(pattern.substr(position, marker - position));
        result.push_back('"');
        position = marker + kQuoteMarker.size();
    }
    result.append(pattern.substr(position));
    return result;
}

}  // namespace

Text patternForOptions(std::string_view pattern, const MatchOptions& options) {
    return options.quoteMarker.value_or(false) ? withQuotesForMarkers(pattern) : Text(pattern);
}

SearchOptions searchOptionsFor(const MatchOptions& options) {
    // An absent caseSensitive means letters match in either case.
    return {.ignoreCase = !options.caseSensitive.value_or(false),
            .multiline = options.multiline.value_or(true),
            .global = options.global.value_or(true)};
}

ScanEnd scanEndFor(SearchEnd end) {
    switch (end) {
        case SearchEnd::complete:
            return ScanEnd::complete;
        case SearchEnd::stopped:
            return ScanEnd::stopped;
        case SearchEnd::invalidPattern:
            return ScanEnd::failed;
        // gaveUp leaves the switch and reaches the final return, as does any value outside the
        // listed ones.
        case SearchEnd::gaveUp:
            break;
    }
    return ScanEnd::gaveUp;
}

}  // namespace moxilo::regex
