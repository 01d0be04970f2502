#pragma once
// The form that texts take in the search columns and queries meet them in: case-folded,
// so Latin (and other cased) letters match either case, while Chinese stays as it is.

#include <string>
#include <string_view>

namespace moxilo::my_faces {

// UTF-8 in, UTF-8 out.
std::string foldedForSearch(std::string_view text);

}  // namespace moxilo::my_faces
