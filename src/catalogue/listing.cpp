#include "moxilo/catalogue/listing.h"

#include "moxilo/regex/wide_matcher.h"

namespace moxilo::catalogue {

static_assert(kListingPattern.size() == 74);

// Each call has a matcher of its own, so loads that overlap share nothing.
std::vector<CatalogueItem> extractListing(std::u16string_view page, const std::stop_token& stop) {
    regex::WideMatcher matcher;
    matcher.scan(kListingPattern, page, stop);
    const std::int32_t count = matcher.matchCount();
    std::vector<CatalogueItem> items;
    items.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 1; i <= count; ++i) {
        items.push_back({matcher.subMatch(i, 1), matcher.subMatch(i, 2)});
    }
    return items;
}

}  // namespace moxilo::catalogue
