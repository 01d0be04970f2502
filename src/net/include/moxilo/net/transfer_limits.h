#pragma once
// The limits every client keeps to, so that no server can hold a call for ever or fill
// the memory with one response.

#include <chrono>
#include <cstddef>

#include "moxilo/net/curl_easy.h"

namespace moxilo::net {

// Connecting, waiting for the next byte while nothing moves, and the whole exchange
// (which still ends a server that trickles).
inline constexpr Timeouts kTransferTimeouts{.connect = std::chrono::seconds(30),
                                            .idle = std::chrono::seconds(60),
                                            .total = std::chrono::minutes(10)};
// Largest response body accepted, and largest page a body decodes to.
inline constexpr std::size_t kMaxBodyBytes = std::size_t{64} << 20;
// Redirects followed at most, over http and https only.
inline constexpr long kMaxRedirects = 10;

}  // namespace moxilo::net
