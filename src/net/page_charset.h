#pragma once
// The charset a page declares, and the page brought into UTF-8 by it.

#include <string>
#include <string_view>

#include "moxilo/text/codec.h"

namespace moxilo::net {

// The charset named by the first <meta ... charset=...> within the first 1024 bytes of
// `page`, or empty. Looks only at ASCII, so the page's own encoding does not matter.
text::Text declaredCharset(std::string_view page);

// The page `body` holds, as UTF-8, up to its first NUL: the body decoded by the web
// encoding that the charset it declares (before that NUL) names, through code page 936,
// the program's own; a body that declares UTF-8 or no charset is its own page. A charset
// that names no web encoding reads the body as code page 936. A decoded page that would
// take more than kMaxBodyBytes is the empty page, as a page whose decoding failed.
std::string pageAsUtf8(std::string body);

}  // namespace moxilo::net
