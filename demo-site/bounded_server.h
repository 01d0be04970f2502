#pragma once
// A cpp-httplib server whose memory no client can grow without bound. The
// library (0.11.4) reads a whole request head before any handler sees it, with
// no limit on its size or its number of lines, and limits only bodies that
// declare a Content-Length. So each connection is served here through a
// BudgetedSocketStream, and a body is refused unread unless its declared length
// is within the limit; a refused request ends its connection.

#include <httplib.h>

#include <cstddef>

namespace moxilo::demo_site {

class BoundedServer final : public httplib::Server {
public:
    explicit BoundedServer(std::size_t maxRequestBody);

private:
    // The library's own hook for serving one accepted connection (as its TLS
    // server uses it); this one keeps the library's keep-alive rules.
    bool process_and_close_socket(socket_t socket) override;

    std::size_t maxRequestBody_;
};

}  // namespace moxilo::demo_site
