/*
 * Turns UTF-8 text into its case-folded UTF-8 form through QString.
 */
#include "search_text.h"

#include <QString>

namespace moxilo::my_faces {

std::string foldedForSearch(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .toCaseFolded()
        .toStdString();
}

}  // namespace moxilo::my_faces
