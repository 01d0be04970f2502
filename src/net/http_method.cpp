/*
 * Maps a numeric index to a request method.
 */
#include "moxilo/net/http_method.h"

#include <array>

namespace moxilo::net {

HttpMethod methodForIndex(std::int32_t index) {
    constexpr std::array kByIndex = {HttpMethod::get, HttpMethod::post, HttpMethod::head,
                                     HttpMethod::put};
    // The sign check comes first, so a negative index never reaches the unsigned cast. For
    // example, -1 and 4 both give GET.
    return index >= 0 && static_cast<std::size_t>(index) < kByIndex.size()
               ? kByIndex[static_cast<std::size_t>(index)]
               : HttpMethod::get;
}

}  // namespace moxilo::net
