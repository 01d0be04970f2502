#pragma once
// The charset a page declares, and the page brought into UTF-8 by it.

#include <string>
#include <string_view>

#include "moxilo/text/codec.h"

namespace moxilo::net {

// The charset named by the first <meta ... charset=...> within the first 1024 bytes of
// `page`, or empty. Looks only at ASCII, so the page's own encoding does not matter.
text::Text declaredCharset(std::string_view page);

// The page as UTF-8, up to its first NUL: the whole `body` decoded by the web encoding that
// `charset` names (through code page 936, the program's own) when that is not UTF-8, else
// the first `textLength` bytes (those before the body's first NUL). A charset that names no
// web encoding reads the body as code page 936. A decoded page that would take more than
// kMaxBodyBytes is the empty page, as a page whose decoding failed.
std::string pageAsUtf8(std::string body, std::size_t textLength, std::string_view charset);

}  // namespace moxilo::net
