#pragma once
// UTF-16 to Text as the conversions of this library share it.

#include <string_view>

#include "moxilo/text/codec.h"

namespace moxilo::text {

enum class CompositeCheck { off, on };

// All units, a zero unit included; a surrogate pair converts as iconv converts it, any
// other unit through the code page's table. With the composite check, a character followed
// by combining marks that compose with it converts as the precomposed character.
Text wideToText(std::u16string_view wide, CompositeCheck compositeCheck);

}  // namespace moxilo::text
