#include "moxilo/net/page_client.h"

#include <chrono>

#include "curl_url.h"
#include "exchange.h"
#include "page_charset.h"
#include "page_request_headers.h"

namespace moxilo::net {
namespace {

constexpr std::chrono::seconds kDefaultTimeout{30};
// Resolving, connecting, sending and receiving may each take the time-out: the whole
// exchange gets the four together, which still ends a server that trickles bytes.
constexpr int kPhasesPerExchange = 4;

// Basic credentials are sent only when the user and the password are both non-empty.
std::optional<Credentials> credentials(const std::optional<text::Text>& user,
                                       const std::optional<text::Text>& password) {
    if (user.value_or("").empty() || password.value_or("").empty()) {
        return std::nullopt;
    }
    return Credentials{.user = *user, .password = *password};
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
    std::optional<std::string> url = requestUrl(request.url);
    if (!url) {
        return failedResponse(FetchError::badUrl);
    }
    Exchange exchange;
    exchange.url = std::move(*url);
    exchange.method = request.method;
    exchange.body = request.body.value_or("");
    exchange.headerBlock =
        pageRequestHeaders(request.extraHeaders.value_or(""), request.cookies.value_or(""));
    exchange.cookies = request.cookies;
    // Given cookies, even none, turn on cookie handling within the call.
    exchange.keepRedirectCookies = request.cookies.has_value();
    exchange.followRedirects = !request.noRedirect.value_or(false);
    exchange.timeouts = pageTimeouts(request.timeoutSeconds);
    exchange.proxy = request.proxyAddress.value_or("");
    exchange.serverCredentials = credentials(request.serverUser, request.serverPassword);
    exchange.proxyCredentials = credentials(request.proxyUser, request.proxyPassword);
    exchange.routing = request.routing;
    Response response = perform(exchange, std::move(stop));
    // Only a body that failed to arrive whole still hands on its headers and its page.
    if (response.error != FetchError::none && response.error != FetchError::readFailed) {
        return failedResponse(response.error);
    }
    if (response.ok() && request.keepBodyBytes) {
        response.bodyBytes = response.body;
    }
    response.body = pageAsUtf8(std::move(response.body));
    return response;
}

}  // namespace moxilo::net
