#pragma once
// Text back to UTF-8, the one encoding in which the page client hands pages on.

#include <functional>
#include <string>
#include <string_view>

namespace moxilo::text {

// Code page 936 bytes to UTF-8; a byte sequence that does not convert becomes "?".
std::string textToUtf8(std::string_view text);

// textToUtf8(text) handed to `sink` a block at a time, so that a whole page never needs a
// second copy; a sink that returns false stops the conversion, and so does this function,
// with false.
bool textToUtf8InBlocks(std::string_view text, const std::function<bool(std::string_view)>& sink);

}  // namespace moxilo::text
