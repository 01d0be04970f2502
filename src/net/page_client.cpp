#include "moxilo/net/page_client.h"

#include <chrono>

#include "curl_url.h"
#include "moxilo/net/curl_easy.h"
#include "moxilo/net/transfer_limits.h"
#include "page_charset.h"
#include "page_request_headers.h"
#include "response_headers.h"

namespace moxilo::net {
namespace {

constexpr std::chrono::seconds kDefaultTimeout{30};
// Resolving, connecting, sending and receiving may each take the time-out: the whole
// exchange gets the four together, which still ends a server that trickles bytes.
constexpr int kPhasesPerExchange = 4;

bool bothGiven(const std::optional<text::Text>& user, const std::optional<text::Text>& password) {
    return !user.value_or("").empty() && !password.value_or("").empty();
}

// Sets the handle up for the request: the first setting that is refused names the failure.
std::optional<FetchError> prepare(CurlEasy& easy, const std::string& url,
                                  const PageRequest& request) {
    const text::Text cookies = request.cookies.value_or("");
    if (!easy.setProxy(request.proxyAddress.value_or(""))) {
        return FetchError::sessionFailed;
    }
    if (!easy.setUrl(url)) {
        return FetchError::connectionFailed;
    }
    if (!easy.setMethod(request.method, request.body.value_or(""))) {
        return FetchError::requestFailed;
    }
    if (!easy.setTimeouts(pageTimeouts(request.timeoutSeconds))) {
        return FetchError::timeoutsFailed;
    }
    if (bothGiven(request.serverUser, request.serverPassword) &&
        !easy.setServerCredentials({*request.serverUser, *request.serverPassword})) {
        return FetchError::credentialsFailed;
    }
    if (bothGiven(request.proxyUser, request.proxyPassword) &&
        !easy.setProxyCredentials({*request.proxyUser, *request.proxyPassword})) {
        return FetchError::credentialsFailed;
    }
    if (request.cookies) {
        easy.keepRedirectCookies();
    }
    if (!easy.setRedirects(!request.noRedirect.value_or(false), kMaxRedirects)) {
        return FetchError::redirectOptionFailed;
    }
    std::optional<CurlHeaderList> headers = fitsOneHeaderLine(cookies)
                                                ? CurlHeaderList::fromBlock(pageRequestHeaders(
                                                      request.extraHeaders.value_or(""), cookies))
                                                : std::nullopt;
    if (!headers || !easy.setHeaders(std::move(*headers))) {
        return FetchError::headersRejected;
    }
    return std::nullopt;
}

}  // namespace

Timeouts pageTimeouts(std::optional<std::int32_t> timeoutSeconds) {
    const std::int32_t seconds = timeoutSeconds.value_or(0);
    const std::chrono::milliseconds each =
        seconds > 0 ? std::chrono::seconds(seconds) : kDefaultTimeout;
    return {.connect = each, .idle = each, .total = each * kPhasesPerExchange};
}

Response fetchPage(const PageRequest& request, std::stop_token stop) {
    if (!curlReady()) {
        return failedResponse(FetchError::platformUnsupported);
    }
    const std::optional<std::string> url = requestUrl(request.url);
    if (!url) {
        return failedResponse(FetchError::badUrl);
    }
    std::optional<CurlEasy> easy = CurlEasy::create();
    if (!easy) {
        return failedResponse(FetchError::sessionFailed);
    }
    if (const std::optional<FetchError> refused = prepare(*easy, *url, request)) {
        return failedResponse(*refused);
    }
    if (stop.stop_possible() && !easy->setStopToken(std::move(stop))) {
        return failedResponse(FetchError::requestFailed);
    }

    ResponseCollector collector(kMaxBodyBytes);
    const TransferError transfer = easy->perform(collector);
    const FetchError failure = fetchErrorOf(transfer);
    if (failure != FetchError::none && failure != FetchError::readFailed) {
        return failedResponse(failure);
    }
    Response response;
    takeResponseHeaders(collector.headerBlock(), request.cookies, response);

    std::string& body = collector.body();
    const std::size_t textLength = collector.textLength();
    const text::Text charset = declaredCharset(std::string_view(body).substr(0, textLength));
    if (failure == FetchError::none && request.keepBodyBytes) {
        response.bodyBytes = body;
    }
    // A body cut short still hands on the page that did arrive; one over the size limit
    // is refused whole.
    if (transfer != TransferError::bodyTooLarge) {
        response.body = pageAsUtf8(std::move(body), textLength, charset);
    }
    if (failure != FetchError::none) {
        markFailed(response, failure, /*keepBody=*/true);
    }
    return response;
}

}  // namespace moxilo::net
