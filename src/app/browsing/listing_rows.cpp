#include "browsing/listing_rows.h"

#include <QStringView>

#include <algorithm>

#include "moxilo/text/codec.h"

namespace moxilo::app {
namespace {

// Where the first `count` characters of a Text end (its end when it has fewer).
std::size_t endOfCharacters(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t i = 0; i < count && end < text.size(); ++i) {
        end += text::characterLength(text, end);
    }
    return end;
}

}  // namespace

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
    if (endOfCharacters(title, kMaxShownTitleCharacters) == title.size()) {
        return qstringFromText(title);
    }
    return qstringFromText(title.substr(0, endOfCharacters(title, kMaxShownTitleCharacters - 1))) +
           QChar(u'…');
}

// Counted as the title's Text counts its characters, which is never more than its units.
QString shownTitle(std::u16string_view title) {
    if (title.size() <= kMaxShownTitleCharacters) {
        return QStringView(title).toString();
    }
    // Long titles are rare: their first units hold the first kMaxShownTitleCharacters
    // characters of the Text and more, each character being one or two bytes of it.
    const std::u16string_view head = title.substr(0, 2 * kMaxShownTitleCharacters);
    const text::Text headText = text::fromWide(head);
    if (head.size() == title.size()) {
        return shownTitle(headText);
    }
    return qstringFromText(std::string_view(headText).substr(
               0, endOfCharacters(headText, kMaxShownTitleCharacters - 1))) +
           QChar(u'…');
}

CatalogueRows catalogueRows(const std::vector<catalogue::CatalogueItem>& items) {
    std::size_t units = 0;
    for (const catalogue::CatalogueItem& item : items) {
        units += item.itemId.size() + std::min(item.title.size(), kMaxShownTitleCharacters);
    }
    CatalogueRows rows;
    rows.reserve(items.size(), units);
    for (const catalogue::CatalogueItem& item : items) {
        if (item.title.size() <= kMaxShownTitleCharacters) {
            rows.append(item.itemId, item.title);  // shown whole, as it is
        } else {
            rows.append(item.itemId, shownTitle(item.title).toStdU16String());
        }
    }
    return rows;
}

}  // namespace moxilo::app
