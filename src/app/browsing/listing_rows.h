#pragma once
// Turning the faces of a listing page into the list's rows, on the worker
// that loaded them, so the interface thread only appends.

#include <QString>

#include <cstddef>
#include <string_view>
#include <vector>

#include "moxilo/catalogue/listing.h"
#include "widgets/catalogue_rows.h"

namespace moxilo::app {

// Text (code page 936) as a QString.
QString qstringFromText(std::string_view text);

// Titles longer than this many characters are shown cut, "…" included: every paint of
// the list lays out the whole text of each cell it shows.
inline constexpr std::size_t kMaxShownTitleCharacters = 256;

// The title as the list shows it (and names it to accessibility tools): whole, or its
// first characters and "…" when it is longer than kMaxShownTitleCharacters.
QString shownTitle(std::string_view title);

// shownTitle of the title's Text, for a title in UTF-16 as text::percentDecodeToWide makes
// it (every unit one character of code page 936): the same characters, the same cut.
QString shownTitle(std::u16string_view title);

CatalogueRows catalogueRows(const std::vector<catalogue::CatalogueItem>& items);

}  // namespace moxilo::app
