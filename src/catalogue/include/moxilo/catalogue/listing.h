#pragma once
// The faces of one listing page: every match of the listing pattern, in page order.

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "moxilo/text/codec.h"

namespace moxilo::catalogue {

// The listing pattern: group 1 is the item id, group 2 the title.
inline constexpr std::string_view kListingPattern =
    R"pattern(<li><a href="make.aspx\?id=(.*?)"><div class="image"><img alt="(.*?)" src=)pattern";

// In UTF-16, holding only what code page 936 holds (text::percentDecodeToWide), as the list
// shows it: views into the page the item was found in, which the rows are made from without
// a copy of each piece between.
struct CatalogueItem {
    std::u16string_view itemId;  // as captured, no further decoding
    std::u16string_view title;   // as captured: character references stay as they are
    friend bool operator==(const CatalogueItem&, const CatalogueItem&) = default;
};

// `page` is the decoded page (text::percentDecodeToWide); the items view it, so it must outlive
// them. A scan that gives up or is stopped keeps the items found before it.
std::vector<CatalogueItem> extractListing(std::u16string_view page,
                                          const std::stop_token& stop = {});

}  // namespace moxilo::catalogue
