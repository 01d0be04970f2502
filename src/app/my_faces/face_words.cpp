/*
 * Builds the plain-text names of kept faces and of catalogue rows that the search found.
 */
#include "my_faces/face_words.h"

#include <variant>

namespace moxilo::app {
namespace {

// Visitor over the face's origin variant: a catalogue origin gives its title, a file origin its
// file name, as references into the face.
struct OriginWords {
    const std::string& operator()(const my_faces::CatalogueOrigin& origin) const {
        return origin.title;
    }
    const std::string& operator()(const my_faces::FileOrigin& origin) const {
        return origin.fileName;
    }
};

}  // namespace

std::string faceWords(const my_faces::Face& face) {
    std::string words;
    for (const my_faces::CaptionState& caption : face.captions) {
        if (caption.text.empty()) {
            continue;
        }
        if (!words.empty()) {
            words += ' ';
        }
        words += caption.text;
    }
    // The origin supplies the name only when every caption is empty.
    return words.empty() ? std::visit(OriginWords{}, face.origin) : words;
}

std::string catalogueRowWords(const my_faces::CatalogueRow& row) {
    return row.title + "（" + row.site + "，第" + std::to_string(row.page) + "页）";
}

}  // namespace moxilo::app
