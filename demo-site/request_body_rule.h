#pragma once
// Which request bodies the demo site reads. cpp-httplib applies its payload
// limit only to a declared Content-Length: a chunked body, a body read until the
// connection ends, or a compressed one it inflates, could grow without bound.

#include <httplib.h>

#include <cstddef>
#include <optional>

namespace moxilo::demo_site {

// The status that refuses `request` before its body is read, or none when the
// body comes with a declared length of at most `maxBody` bytes and no coding.
[[nodiscard]] std::optional<int> bodyRefusalStatus(const httplib::Request& request,
                                                   std::size_t maxBody);

}  // namespace moxilo::demo_site
