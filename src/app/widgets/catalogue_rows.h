#pragma once
// The (item id, title) rows of the catalogue list. Their texts share one buffer, so a page
// of thousands of rows is a few allocations to make and to free, not two a row.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace moxilo::app {

class CatalogueRows {
public:
    CatalogueRows() = default;
    // Rows given whole: (item id, title) pairs in order.
    CatalogueRows(std::initializer_list<std::pair<std::u16string_view, std::u16string_view>> rows);

    // Room for `rows` more rows holding `units` more units of text between them.
    void reserve(std::size_t rows, std::size_t units);
    void append(std::u16string_view itemId, std::u16string_view title);
    void append(const CatalogueRows& rows);
    // Gives the memory back, not only the rows.
    void clear();

    [[nodiscard]] std::size_t size() const { return ends_.size() / 2; }
    [[nodiscard]] bool empty() const { return ends_.empty(); }
    // Valid while the rows are neither changed nor gone; `row` < size().
    [[nodiscard]] std::u16string_view itemId(std::size_t row) const { return piece(2 * row); }
    [[nodiscard]] std::u16string_view title(std::size_t row) const { return piece(2 * row + 1); }

    friend bool operator==(const CatalogueRows&, const CatalogueRows&) = default;

private:
    [[nodiscard]] std::u16string_view piece(std::size_t index) const;

    std::u16string units_;
    // Where each piece ends in units_: row r's id is piece 2r, its title piece 2r + 1.
    std::vector<std::size_t> ends_;
};

}  // namespace moxilo::app
