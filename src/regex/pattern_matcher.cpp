/*
 * Searches a byte subject by handing its UTF-16 units to searchPattern. The spans found are mapped
 * back to byte offsets, so every span in matches_ indexes subject_. scan keeps whatever a search
 * that gave up or was stopped had found; createAndExecute keeps matches only from a complete
 * search. The readers go through the MatchTable and give empty Text and -2 when it is absent or an
 * index is out of range.
 */
#include "moxilo/regex/pattern_matcher.h"

#include <limits>
#include <utility>

#include "match_options.h"
#include "match_table.h"
#include "pattern_search.h"
#include "replacement.h"
#include "unit_offsets.h"

namespace moxilo::regex {
namespace {

constexpr std::int32_t kNotFound = -2;

// An offset past the int32 range reports -2 rather than a wrapped value.
std::int32_t toPosition(std::size_t offset) {
    return offset <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())
               ? static_cast<std::int32_t>(offset)
               : kNotFound;
}

// The first place at or after `from`, stepping whole characters, where `needle` occurs.
std::int32_t findFrom(std::string_view haystack, std::string_view needle, std::size_t from) {
    // Steps by whole characters, so a match never starts inside a multi-byte character. An empty
    // needle is found at `from`.
    for (std::size_t position = from; position + needle.size() <= haystack.size();
         position += text::characterLength(haystack, position)) {
        if (haystack.compare(position, needle.size(), needle) == 0) {
            return toPosition(position);
        }
    }
    return kNotFound;
}

void setPosition(std::int32_t* position, std::int32_t value) {
    if (position != nullptr) {
        *position = value;
    }
}

}  // namespace

PatternMatcher::PatternMatcher() = default;
PatternMatcher::~PatternMatcher() = default;
PatternMatcher::PatternMatcher(PatternMatcher&&) noexcept = default;
PatternMatcher& PatternMatcher::operator=(PatternMatcher&&) noexcept = default;

// All or nothing: a search that did not complete leaves no matches, as callers of this
// operation rely on.
bool PatternMatcher::createAndExecute(std::string_view pattern, std::string_view subject,
                                      const MatchOptions& options) {
    // A default stop_token can never be stopped, so the search compiles without the callout
    // wrapper and never ends as stopped.
    if (scan(pattern, subject, {}, options) == ScanEnd::complete) {
        return true;
    }
    // scan keeps partial matches when it gives up; discarding them here keeps this call all or
    // nothing.
    matches_.reset();
    return false;
}

ScanEnd PatternMatcher::scan(std::string_view pattern, std::string_view subject,
                             const std::stop_token& stop, const MatchOptions& options) {
    // Cleared first, so an invalid pattern leaves no matches from an earlier run.
    matches_.reset();
    pattern_ = patternForOptions(pattern, options);
    subject_ = Text(subject);
    // The same wide subject feeds the search and the mapping of unit offsets back to bytes.
    const text::IndexedWide wideSubject(subject_);
    SearchResult found =
        searchPattern(text::toWide(pattern_), wideSubject.units(), searchOptionsFor(options), stop);
    // Only an invalid pattern leaves matches_ null; gaveUp and stopped keep the partial table.
    if (found.end == SearchEnd::invalidPattern) {
        return ScanEnd::failed;
    }
    mapUnitsToBytes(found.matches, wideSubject);
    matches_ = std::make_unique<MatchTable>(std::move(found.matches));
    return scanEndFor(found.end);
}

std::int32_t PatternMatcher::matchCount() const {
    // The number of spans one search may keep is far below the 32-bit range.
    return matches_ ? static_cast<std::int32_t>(matches_->rows()) : 0;
}

Text PatternMatcher::matchText(std::int32_t index, std::int32_t* position) const {
    return spanText(index, 0, position);
}

Text PatternMatcher::subMatchText(std::int32_t matchIndex, std::int32_t groupIndex,
                                  std::int32_t* position) const {
    if (groupIndex < 1) {
        setPosition(position, kNotFound);
        return {};
    }
    return spanText(matchIndex, groupIndex, position);
}

Text PatternMatcher::spanText(std::int32_t matchIndex, std::int32_t column,
                              std::int32_t* position) const {
    // The column check rejects a group index past the pattern's groups; every row has the same
    // column count.
    const bool inRange = matches_ && matchIndex >= 1 &&
                         static_cast<std::size_t>(matchIndex) <= matches_->rows() &&
                         static_cast<std::size_t>(column) < matches_->columns;
    if (!inRange) {
        setPosition(position, kNotFound);
        return {};
    }
    const std::size_t row = static_cast<std::size_t>(matchIndex) - 1;
    const Span& span = matches_->at(row, static_cast<std::size_t>(column));
    // A group that took no part keeps the unset marker and reads as empty with position -2.
    if (!span.isSet()) {
        setPosition(position, kNotFound);
        return {};
    }
    Text piece = subject_.substr(span.begin, span.length());
    if (position != nullptr) {
        // A group's text is looked up again from the start of its match, as callers expect.
        const std::size_t matchBegin = matches_->at(row, 0).begin;
        *position = column == 0 ? toPosition(matchBegin) : findFrom(subject_, piece, matchBegin);
    }
    return piece;
}

std::int32_t PatternMatcher::subMatchCount() const {
    // Column 0 is the whole match, so the group count is columns - 1, the same for every row.
    return matchCount() > 0 ? static_cast<std::int32_t>(matches_->columns - 1) : 0;
}

Text PatternMatcher::patternText() const {
    return pattern_;
}

Text PatternMatcher::replaceMatches(std::string_view replacement) const {
    return matches_ ? regex::replaceMatches(subject_, *matches_, replacement) : Text();
}

}  // namespace moxilo::regex
