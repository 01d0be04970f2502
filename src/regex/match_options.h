#pragma once
// What the matchers' options and the search's ends mean to the search underneath: shared by
// the Text matcher and the UTF-16 one, so both read a pattern the same way.

#include <string_view>

#include "moxilo/regex/pattern_matcher.h"
#include "pattern_search.h"

namespace moxilo::regex {

// The pattern as the search takes it: "#引号" replaced by '"' when the options ask for it.
Text patternForOptions(std::string_view pattern, const MatchOptions& options);

SearchOptions searchOptionsFor(const MatchOptions& options);

// How a scan ended, for a search that ran (its pattern compiled).
ScanEnd scanEndFor(SearchEnd end);

}  // namespace moxilo::regex
