#include "exchange.h"

#include <utility>

#include "moxilo/net/curl_header_list.h"
#include "response_headers.h"

namespace moxilo::net {
namespace {

// Sets `easy` up for the exchange: the first setting that is refused names the failure.
std::optional<FetchError> prepare(CurlEasy& easy, const Exchange& exchange, std::stop_token stop) {
    if (!easy.setProxy(exchange.proxy)) {
        return FetchError::sessionFailed;
    }
    if (!easy.setUrl(exchange.url) || !easy.setRouting(exchange.routing)) {
        return FetchError::connectionFailed;
    }
    if (!easy.setMethod(exchange.method, exchange.body) ||
        (!exchange.userAgent.empty() && !easy.setUserAgent(exchange.userAgent)) ||
        (exchange.http10 && !easy.useHttp10())) {
        return FetchError::requestFailed;
    }
    if (!easy.setTimeouts(exchange.timeouts)) {
        return FetchError::timeoutsFailed;
    }
    if ((exchange.serverCredentials && !easy.setServerCredentials(*exchange.serverCredentials)) ||
        (exchange.proxyCredentials && !easy.setProxyCredentials(*exchange.proxyCredentials))) {
        return FetchError::credentialsFailed;
    }
    if (exchange.keepRedirectCookies) {
        easy.keepRedirectCookies();
    }
    if (!easy.setRedirects(exchange.followRedirects, kMaxRedirects)) {
        return FetchError::redirectOptionFailed;
    }
    // Cookies that would break their line could start header lines of their own.
    std::optional<CurlHeaderList> headers = fitsOneHeaderLine(exchange.cookies.value_or(""))
                                                ? CurlHeaderList::fromBlock(exchange.headerBlock)
                                                : std::nullopt;
    if (!headers || !easy.setHeaders(std::move(*headers))) {
        return FetchError::headersRejected;
    }
    if (!easy.setStopToken(std::move(stop))) {
        return FetchError::requestFailed;
    }
    return std::nullopt;
}

// The response to a transfer that ended with `outcome`, from what `collector` received.
Response report(const Exchange& exchange, TransferError outcome, ResponseCollector& collector) {
    Response response;
    response.sentHeaders = exchange.headerBlock;
    takeResponseHeaders(collector.headerBlock(), exchange.cookies, response);
    // What arrived of a body cut short is kept; a body past the limit, or the body of a
    // response that is not the final one, is not.
    const bool bodyArrived =
        outcome == TransferError::none || outcome == TransferError::bodyIncomplete;
    if (bodyArrived) {
        response.body = std::move(collector.body());
    }
    response.bodyTooLarge = outcome == TransferError::bodyTooLarge;
    if (outcome != TransferError::none) {
        markFailed(response, fetchErrorOf(outcome), bodyArrived);
    }
    return response;
}

}  // namespace

Response perform(const Exchange& exchange, std::stop_token stop) {
    std::optional<CurlEasy> easy = CurlEasy::create();
    if (!easy) {
        return failedResponse(FetchError::sessionFailed);
    }
    return perform(*easy, exchange, std::move(stop));
}

Response perform(CurlEasy& easy, const Exchange& exchange, std::stop_token stop) {
    if (const std::optional<FetchError> refused = prepare(easy, exchange, std::move(stop))) {
        return failedResponse(*refused);
    }
    ResponseCollector collector(kMaxBodyBytes);
    const TransferError outcome = easy.perform(collector);
    return report(exchange, outcome, collector);
}

}  // namespace moxilo::net
