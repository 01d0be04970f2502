#pragma once
// The request methods the clients send.

#include <cstdint>

namespace moxilo::net {

enum class HttpMethod { get, post, head, put };

// The method a numeric index names: 0 GET, 1 POST, 2 HEAD, 3 PUT, any other GET.
HttpMethod methodForIndex(std::int32_t index);

}  // namespace moxilo::net
