#pragma once
// What a kept face is called where the "我的表情" window shows it, and what a
// catalogue row found by a search is called: plain text, the rules in one place.

#include <string>

#include "moxilo/my_faces/face.h"

namespace moxilo::app {

// The captions' words (top, then bottom, the empty ones left out); a face
// without words is called by where it came from: the catalogue title or the
// file name.
std::string faceWords(const my_faces::Face& face);

// A catalogue row as listed: its title, then the site and the page it was seen on.
std::string catalogueRowWords(const my_faces::CatalogueRow& row);

}  // namespace moxilo::app
