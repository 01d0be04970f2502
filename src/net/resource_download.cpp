/*
 * Each download resolves the address, borrows an idle handle or makes a new one, and runs one
 * HTTP/1.0 exchange on it. The handle then goes back to a pool of at most kMaxIdleHandles. The
 * mutex guards only that pool, so transfers run unlocked and side by side.
 */
#include "moxilo/net/resource_download.h"

#include <utility>

#include "curl_url.h"
#include "exchange.h"

namespace moxilo::net {
namespace {

constexpr const char* kAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
// An HTTP/1.0 server closes the connection after each response unless asked to keep it.
constexpr std::string_view kHeaderBlock = "Accept: */*\r\nConnection: Keep-Alive";

}  // namespace

ResourceDownloader::ResourceDownloader(const Timeouts& timeouts) : timeouts_(timeouts) {}

Response ResourceDownloader::download(std::string_view address, std::stop_token stop,
                                      const Routing& routing) {
    std::optional<std::string> url = requestUrl(address);
    if (!url) {
        return failedResponse(FetchError::badUrl);
    }
    std::optional<CurlEasy> easy = takeHandle();
    if (!easy) {
        // No idle handle was available and CurlEasy::create could not make one.
        return failedResponse(FetchError::sessionFailed);
    }
    Exchange exchange;
    exchange.url = std::move(*url);
    exchange.headerBlock = text::Text(kHeaderBlock);
    exchange.userAgent = kAgent;
    exchange.http10 = true;
    exchange.timeouts = timeouts_;
    exchange.routing = routing;
    Response response = perform(*easy, exchange, std::move(stop));
    // The handle is returned after failed exchanges too, so its connection can serve the next
    // download.
    giveBack(std::move(*easy));
    return response;
}

std::optional<CurlEasy> ResourceDownloader::takeHandle() {
    {
        const std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            CurlEasy easy = std::move(idle_.back());
            idle_.pop_back();
            return easy;
        }
    }
    // Creating the handle outside the lock keeps a slow libcurl setup from blocking other
    // downloads.
    return CurlEasy::create();
}

void ResourceDownloader::giveBack(CurlEasy easy) {
    const std::lock_guard lock(mutex_);
    // A handle arriving when the pool is full is dropped here and destroyed, not kept.
    if (idle_.size() < kMaxIdleHandles) {
        idle_.push_back(std::move(easy));
    }
}

}  // namespace moxilo::net
