#include "moxilo/net/form_client.h"

#include "form_request_headers.h"
#include "moxilo/net/form_address.h"
#include "response_headers.h"

namespace moxilo::net {
namespace {

std::string bodyToSend(const FormRequest& request, HttpMethod method) {
    if (method != HttpMethod::post) {
        return {};
    }
    const std::string bodyBytes = request.bodyBytes.value_or("");
    return bodyBytes.empty() ? request.body.value_or("") : bodyBytes;
}

struct Exchange {
    std::string url;
    HttpMethod method;
    std::string body;
    text::Text agent;
    text::Text headerBlock;
};

std::optional<FetchError> prepare(CurlEasy& easy, const Exchange& exchange,
                                  const FormRequest& request, std::stop_token stop) {
    std::optional<CurlHeaderList> headers = CurlHeaderList::fromBlock(exchange.headerBlock);
    if (!headers) {
        return FetchError::headersRejected;
    }
    // Without cookies of the caller's, the call keeps those that redirects set.
    if (!request.cookies) {
        easy.keepRedirectCookies();
    }
    const bool prepared =
        easy.setProxy(request.proxyAddress.value_or("")) && easy.setUrl(exchange.url) &&
        easy.setMethod(exchange.method, exchange.body) && easy.setUserAgent(exchange.agent) &&
        easy.setTimeouts(request.timeouts) &&
        easy.setRedirects(!request.noRedirect.value_or(false), kMaxRedirects) &&
        easy.setHeaders(std::move(*headers)) && easy.setStopToken(std::move(stop));
    return prepared ? std::nullopt : std::optional(FetchError::requestFailed);
}

}  // namespace

Response submitForm(const FormRequest& request, std::stop_token stop) {
    std::optional<FormAddress> address = parseFormAddress(request.url);
    if (!address || address->port < 1) {
        return failedResponse(FetchError::badUrl);
    }
    // Cookies that would break their line could start header lines of their own.
    if (!fitsOneHeaderLine(request.cookies.value_or(""))) {
        return failedResponse(FetchError::headersRejected);
    }
    std::optional<CurlEasy> easy = CurlEasy::create();
    if (!easy) {
        return failedResponse(FetchError::sessionFailed);
    }
    const text::Text extraHeaders = request.extraHeaders.value_or("");
    // The form client speaks GET, POST and HEAD only.
    const HttpMethod method = request.method == HttpMethod::put ? HttpMethod::get : request.method;
    const Exchange exchange{
        .url = std::move(address->requestUrl),
        .method = method,
        .body = bodyToSend(request, method),
        .agent = formUserAgent(extraHeaders),
        .headerBlock = formHeaderBlock(extraHeaders, request.url, request.cookies.value_or("")),
    };
    if (const std::optional<FetchError> refused =
            prepare(*easy, exchange, request, std::move(stop))) {
        return failedResponse(*refused);
    }
    Response response;
    response.sentHeaders = exchange.headerBlock;
    if (method == HttpMethod::post) {
        response.sentBody = exchange.body;
    }

    ResponseCollector collector(kMaxBodyBytes);
    const TransferError error = easy->perform(collector);
    takeResponseHeaders(collector.headerBlock(), request.cookies, response);
    if (error == TransferError::none) {
        response.body = std::move(collector.body());
    } else {
        markFailed(response, fetchErrorOf(error));
    }
    return response;
}

}  // namespace moxilo::net
