#include "moxilo/net/resource_download.h"

#include <utility>

#include "curl_url.h"
#include "response_headers.h"

namespace moxilo::net {
namespace {

constexpr const char* kAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
// An HTTP/1.0 server closes the connection after each response unless asked to keep it.
constexpr std::string_view kHeaderBlock = "Accept: */*\r\nConnection: Keep-Alive";

std::optional<CurlEasy> downloadHandle(const Timeouts& timeouts) {
    std::optional<CurlEasy> easy = CurlEasy::create();
    std::optional<CurlHeaderList> headers = CurlHeaderList::fromBlock(kHeaderBlock);
    const bool configured = easy && headers && easy->useHttp10() && easy->setUserAgent(kAgent) &&
                            easy->setMethod(HttpMethod::get, {}) && easy->setTimeouts(timeouts) &&
                            easy->setRedirects(true, kMaxRedirects) &&
                            easy->setHeaders(std::move(*headers));
    return configured ? std::move(easy) : std::nullopt;
}

}  // namespace

ResourceDownloader::ResourceDownloader(const Timeouts& timeouts) : timeouts_(timeouts) {}

Response ResourceDownloader::download(std::string_view address, std::stop_token stop) {
    const std::optional<std::string> url = requestUrl(address);
    if (!url) {
        return failedResponse(FetchError::badUrl);
    }
    std::optional<CurlEasy> easy = takeHandle();
    if (!easy) {
        return failedResponse(FetchError::sessionFailed);
    }
    if (!easy->setUrl(*url) || !easy->setStopToken(std::move(stop))) {
        return failedResponse(FetchError::requestFailed);
    }
    ResponseCollector collector(kMaxBodyBytes);
    const TransferError outcome = easy->perform(collector);
    giveBack(std::move(*easy));
    Response response;
    takeResponseHeaders(collector.headerBlock(), std::nullopt, response);
    // What arrived of a body cut short is kept; a redirect that was not followed and a
    // body past the limit give none.
    const bool bodyArrived =
        outcome == TransferError::none || outcome == TransferError::bodyIncomplete;
    if (bodyArrived) {
        response.body = std::move(collector.body());
    }
    if (outcome != TransferError::none) {
        markFailed(response, fetchErrorOf(outcome), bodyArrived);
    }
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
    return downloadHandle(timeouts_);
}

void ResourceDownloader::giveBack(CurlEasy easy) {
    const std::lock_guard lock(mutex_);
    if (idle_.size() < kMaxIdleHandles) {
        idle_.push_back(std::move(easy));
    }
}

}  // namespace moxilo::net
