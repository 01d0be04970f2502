/*
 * Stores rows as one UTF-16 buffer plus end offsets. Each append adds the id and then the title to
 * units_, recording where each piece ends. piece reads one slice back between two neighbouring
 * ends.
 */
#include "catalogue_rows.h"

namespace moxilo::app {

CatalogueRows::CatalogueRows(
    std::initializer_list<std::pair<std::u16string_view, std::u16string_view>> rows) {
    for (const auto& [itemId, title] : rows) {
        append(itemId, title);
    }
}

void CatalogueRows::reserve(std::size_t rows, std::size_t units) {
    // Each row adds two ends: one for the id, one for the title.
    ends_.reserve(ends_.size() + 2 * rows);
    units_.reserve(units_.size() + units);
}

void CatalogueRows::append(std::u16string_view itemId, std::u16string_view title) {
    units_ += itemId;
    ends_.push_back(units_.size());
    units_ += title;
    ends_.push_back(units_.size());
}

void CatalogueRows::append(const CatalogueRows& rows) {
    const std::size_t offset = units_.size();
    units_ += rows.units_;
    ends_.reserve(ends_.size() + rows.ends_.size());
    // Ends from the other rows shift by this buffer's old length: an end of 5 after 10 existing
    // units becomes 15.
    for (const std::size_t end : rows.ends_) {
        ends_.push_back(offset + end);
    }
}

void CatalogueRows::clear() {
    // Assigning fresh objects gives the memory back, which clear() would keep.
    units_ = {};
    ends_ = {};
}

std::u16string_view CatalogueRows::piece(std::size_t index) const {
    // Piece 0 starts at 0, and piece i starts where piece i-1 ends: with ends {3, 8}, piece 1 is
    // units 3 to 7.
    const std::size_t start = index == 0 ? 0 : ends_[index - 1];
    return std::u16string_view(units_).substr(start, ends_[index] - start);
}

}  // namespace moxilo::app
