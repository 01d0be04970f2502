#pragma once
// Downloads whole resources (the rendered face pictures). Finished handles are kept
// for the next download, so one connection to the site serves downloads one after
// another; a download never waits for a handle that another one is using.

#include <cstddef>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "moxilo/net/curl_easy.h"
#include "moxilo/net/response.h"
#include "moxilo/net/routing.h"
#include "moxilo/net/transfer_limits.h"

namespace moxilo::net {

// Kept for the program's life by each part that downloads (the faces, the pictures the
// user brings by address). Calls from several threads are safe and run side by side,
// each on a handle of its own.
class ResourceDownloader {
public:
    explicit ResourceDownloader(const Timeouts& timeouts = kTransferTimeouts);

    // GET over HTTP/1.0 with "Accept: */*", always answered by the server. The body is
    // everything the final response's body delivered, whatever the status: an error page
    // comes back like a picture. A body cut short fails with FetchError::readFailed and
    // keeps what arrived, so that a caller can refuse a truncated picture; a body past the
    // limit, or no final response, gives no body. An empty address, or one that is not an
    // absolute http:// or https:// address, fails without a request. Requesting `stop`
    // from another thread ends the download within about a second, as an incomplete one.
    // `routing` serves this download alone (the program gives none; see routing.h).
    Response download(std::string_view address, std::stop_token stop = {},
                      const Routing& routing = {});

    // Handles kept between downloads at most: the ordinary case needs one.
    static constexpr std::size_t kMaxIdleHandles = 2;

private:
    std::optional<CurlEasy> takeHandle();
    void giveBack(CurlEasy easy);

    Timeouts timeouts_;
    std::mutex mutex_;
    // Handles no download is using, the most recently used last. None at start-up:
    // setting up libcurl and TLS costs time the window should not wait for.
    std::vector<CurlEasy> idle_;
};

}  // namespace moxilo::net
