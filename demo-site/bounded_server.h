#pragma once
// A cpp-httplib server that no client can grow without bound or hold. The
// library (0.11.4) reads a whole request head before any handler sees it, with
// no limit on its size, its number of lines or the time it takes, limits only
// bodies that declare a Content-Length, and bounds each wait on a client, not
// the whole of a request or a response. So each connection is served here
// through a BudgetedSocketStream, with its ConnectionDeadlines, a body is
// refused unread unless its declared length is within the limit, and a
// refused request ends its connection.
// Connections are served by a ConnectionPool, which refuses those that find it
// full and drops those still waiting when the server stops.

#include "budgeted_socket_stream.h"

#include <httplib.h>

#include <cstddef>

namespace moxilo::demo_site {

struct ServerLimits {
    std::size_t maxRequestBody;
    ConnectionDeadlines deadlines;
    std::size_t workers;
    // Accepted connections that wait for a worker; any more are closed at once.
    std::size_t maxWaitingConnections;
};

class BoundedServer final : public httplib::Server {
public:
    explicit BoundedServer(const ServerLimits& limits);

private:
    // The library's own hook for serving one accepted connection (as its TLS
    // server uses it); this one keeps the library's keep-alive rules.
    bool process_and_close_socket(socket_t socket) override;
    [[nodiscard]] bool stopping() const { return svr_sock_ == INVALID_SOCKET; }

    ServerLimits limits_;
};

}  // namespace moxilo::demo_site
