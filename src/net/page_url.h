#pragma once
// Turns the address a caller gives the page client into the one libcurl requests.

#include <optional>
#include <string>
#include <string_view>

namespace moxilo::net {

// The absolute http:// or https:// address to request, or nothing when `url` (a
// Text) is not one. Non-ASCII bytes and spaces are sent percent-escaped as UTF-8; a
// URL without a path requests "/" with its query, if any; the fragment and any user
// name and password are never sent.
std::optional<std::string> requestUrl(std::string_view url);

// The same for an address whose bytes stand for themselves: each non-ASCII byte and
// space is percent-escaped as it is, so a code page 936 path keeps its own bytes.
std::optional<std::string> requestUrlOfBytes(std::string_view url);

}  // namespace moxilo::net
