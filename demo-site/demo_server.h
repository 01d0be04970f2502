#pragma once
// The demo catalogue site: listing pages, the make page and the picture store
// of the face catalogue, served on the loopback address only.

#include "bounded_server.h"
#include "listing_page.h"

#include <chrono>
#include <cstddef>
#include <system_error>

namespace moxilo::demo_site {

inline constexpr const char* kLoopbackAddress = "127.0.0.1";
inline constexpr int kDefaultPort = 8377;
// Nothing the site accepts comes near this; larger bodies are refused unread.
inline constexpr std::size_t kMaxRequestBody = 1024 * 1024;
// Time for each request head to arrive whole, from the connection's accept or
// the end of its previous request: a client that trickles a head gives up its
// worker by then.
inline constexpr std::chrono::milliseconds kDefaultHeadDeadline{10000};
// Time for each whole request, body included, from the same moment: a client
// that trickles a body gives up its worker by then.
inline constexpr std::chrono::milliseconds kDefaultRequestDeadline{20000};
// Time for each response to be sent whole: a client that reads it slowly
// gives up its worker by then. The largest response is about a megabyte.
inline constexpr std::chrono::milliseconds kDefaultSendDeadline{20000};
inline constexpr ConnectionDeadlines kDefaultDeadlines{
    kDefaultHeadDeadline, kDefaultRequestDeadline, kDefaultSendDeadline};
// Connections served at once, and accepted ones that may wait for a worker;
// a connection that finds both full is closed at once.
inline constexpr std::size_t kConnectionWorkers = 8;
inline constexpr std::size_t kMaxWaitingConnections = 16;

struct BindResult {
    int port = 0;
    std::error_code error;  // set when nothing was bound
};

class DemoServer {
public:
    explicit DemoServer(ListingCharset charset,
                        const ConnectionDeadlines& deadlines = kDefaultDeadlines);

    // Binds the loopback address at `port`, 0 for any free port. A port that
    // another server listens on, a second demo site included, is an error.
    [[nodiscard]] BindResult bind(int port);
    // Serves until stop(); only after a successful bind.
    void run();
    // True once run() is serving.
    [[nodiscard]] bool running() const;
    // From any thread once running() is true; run() then returns.
    void stop();

private:
    BoundedServer server_;
};

}  // namespace moxilo::demo_site
