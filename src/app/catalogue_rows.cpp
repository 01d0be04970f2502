#include "catalogue_rows.h"

#include "moxilo/text/codec.h"

namespace moxilo::app {

// Converted straight into the QString's own buffer: one allocation a text.
QString qstringFromText(std::string_view text) {
    static_assert(sizeof(QChar) == sizeof(char16_t));
    QString wide(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    const std::size_t units =
        text::toWide(text, {reinterpret_cast<char16_t*>(wide.data()), text.size()});
    wide.truncate(static_cast<qsizetype>(units));
    return wide;
}

// Cut on whole characters of the Text, before it is converted: a title of millions of
// characters costs no more than a short one.
QString shownTitle(std::string_view title) {
    // Where the first `count` characters end (the end of the title when it has fewer).
    const auto endOfCharacters = [title](std::size_t count) {
        std::size_t end = 0;
        for (std::size_t i = 0; i < count && end < title.size(); ++i) {
            end += text::characterLength(title, end);
        }
        return end;
    };
    if (endOfCharacters(kMaxShownTitleCharacters) == title.size()) {
        return qstringFromText(title);
    }
    return qstringFromText(title.substr(0, endOfCharacters(kMaxShownTitleCharacters - 1))) +
           QChar(u'…');
}

std::vector<CatalogueRow> catalogueRows(const std::vector<catalogue::CatalogueItem>& items) {
    std::vector<CatalogueRow> rows;
    rows.reserve(items.size());
    for (const catalogue::CatalogueItem& item : items) {
        rows.push_back({qstringFromText(item.itemId), shownTitle(item.title)});
    }
    return rows;
}

}  // namespace moxilo::app
