#pragma once
// The conversions to Text that this library's own parts share.

#include <string>
#include <string_view>

#include "moxilo/text/codec.h"

namespace moxilo::text {

enum class CompositeCheck { off, on };

// All units, a zero unit included; a surrogate pair converts as iconv converts it, any
// other unit through the code page's table. With the composite check, a character followed
// by combining marks that compose with it converts as the precomposed character.
Text wideToText(std::u16string_view wide, CompositeCheck compositeCheck);

// utf8ToText(bytes), written over `bytes` itself.
void utf8ToTextInPlace(std::string& bytes);

}  // namespace moxilo::text
