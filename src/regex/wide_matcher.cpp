/*
 * Runs one pattern search over a caller's UTF-16 subject and keeps the resulting match table along
 * with a view of that subject, so later calls can hand out slices of it. scan must run before
 * matchCount or subMatch give anything, and the subject must outlive those calls because only a
 * view of it is stored.
 */
#include "moxilo/regex/wide_matcher.h"

#include <utility>

#include "match_options.h"
#include "match_table.h"
#include "pattern_search.h"

namespace moxilo::regex {

WideMatcher::WideMatcher() = default;
WideMatcher::~WideMatcher() = default;
WideMatcher::WideMatcher(WideMatcher&&) noexcept = default;
WideMatcher& WideMatcher::operator=(WideMatcher&&) noexcept = default;

ScanEnd WideMatcher::scan(std::string_view pattern, std::u16string_view subject,
                          const std::stop_token& stop, const MatchOptions& options) {
    // Cleared first so that a scan failing on its pattern leaves no matches from an earlier scan
    // and matchCount returns 0.
    matches_.reset();
    subject_ = subject;
    SearchOptions searchOptions = searchOptionsFor(options);
    searchOptions.checkSubject = true;  // the caller's units, not toWide's
    SearchResult found = searchPattern(text::toWide(patternForOptions(pattern, options)), subject,
                                       searchOptions, stop);
    if (found.end == SearchEnd::invalidPattern) {
        return ScanEnd::failed;
    }
    matches_ = std::make_unique<MatchTable>(std::move(found.matches));
    return scanEndFor(found.end);
}

std::int32_t WideMatcher::matchCount() const {
    // The number of spans one search may keep is far below the 32-bit range.
    return matches_ ? static_cast<std::int32_t>(matches_->rows()) : 0;
}

std::u16string_view WideMatcher::subMatch(std::int32_t matchIndex, std::int32_t groupIndex) const {
    // Both indices count from 1. Column 0 is never returned. Match 1, group 2 reads row 0, column
    // 2.
    const bool inRange =
        matches_ && matchIndex >= 1 && static_cast<std::size_t>(matchIndex) <= matches_->rows() &&
        groupIndex >= 1 && static_cast<std::size_t>(groupIndex) < matches_->columns;
    if (!inRange) {
        return {};
    }
    const Span& span = matches_->at(static_cast<std::size_t>(matchIndex) - 1,
                                    static_cast<std::size_t>(groupIndex));
    // A group that took no part in the match gives an empty view.
    return span.isSet() ? subject_.substr(span.begin, span.length()) : std::u16string_view();
}

}  // namespace moxilo::regex
