#pragma once
// The pattern matcher for a subject that is UTF-16 already: the same dialect, options and
// scan ends as PatternMatcher, with the pieces handed out as views into the caller's subject,
// so a page searched and shown in UTF-16 never passes through Text.

#include <cstdint>
#include <memory>
#include <stop_token>
#include <string_view>

#include "moxilo/regex/pattern_matcher.h"

namespace moxilo::regex {

class WideMatcher {
public:
    WideMatcher();
    ~WideMatcher();
    WideMatcher(WideMatcher&&) noexcept;
    WideMatcher& operator=(WideMatcher&&) noexcept;
    WideMatcher(const WideMatcher&) = delete;
    WideMatcher& operator=(const WideMatcher&) = delete;

    // As PatternMatcher::scan; the pattern is Text. `subject` must outlive the matches. A
    // subject that is not well-formed UTF-16 (a lone surrogate) gives up with no matches.
    ScanEnd scan(std::string_view pattern, std::u16string_view subject, const std::stop_token& stop,
                 const MatchOptions& options = {});

    std::int32_t matchCount() const;

    // Capture group `groupIndex` of match `matchIndex` (both 1-based), a view into the subject;
    // empty for a group that took no part and for any index out of range.
    std::u16string_view subMatch(std::int32_t matchIndex, std::int32_t groupIndex) const;

private:
    std::u16string_view subject_;
    std::unique_ptr<MatchTable> matches_;  // in units of subject_; null unless a search ran
};

}  // namespace moxilo::regex
