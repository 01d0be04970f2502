#pragma once
// What every client takes out of a response header block.

#include <optional>
#include <string_view>

#include "moxilo/net/response.h"

namespace moxilo::net {

// Fills the response's headers, status (code, reason phrase and the combined text),
// returned cookies and location from `headerBlock` (status line and header lines, each
// ending in CR LF; a NUL byte ends it), and its merged cookies when the request gave
// `requestCookies`.
void takeResponseHeaders(std::string_view headerBlock,
                         const std::optional<text::Text>& requestCookies, Response& response);

}  // namespace moxilo::net
