#include "moxilo/net/form_client.h"

#include "exchange.h"
#include "form_request_headers.h"
#include "moxilo/net/form_address.h"

namespace moxilo::net {
namespace {

std::string bodyToSend(const FormRequest& request, HttpMethod method) {
    if (method != HttpMethod::post) {
        return {};
    }
    const std::string bodyBytes = request.bodyBytes.value_or("");
    return bodyBytes.empty() ? request.body.value_or("") : bodyBytes;
}

}  // namespace

Response submitForm(const FormRequest& request, std::stop_token stop) {
    std::optional<FormAddress> address = parseFormAddress(request.url);
    if (!address || address->port < 1) {
        return failedResponse(FetchError::badUrl);
    }
    const text::Text extraHeaders = request.extraHeaders.value_or("");
    // The form client speaks GET, POST and HEAD only.
    const HttpMethod method = request.method == HttpMethod::put ? HttpMethod::get : request.method;
    Exchange exchange;
    exchange.url = std::move(address->requestUrl);
    exchange.method = method;
    exchange.body = bodyToSend(request, method);
    exchange.headerBlock = formHeaderBlock(extraHeaders, request.url, request.cookies.value_or(""));
    exchange.cookies = request.cookies;
    // Without cookies of the caller's, the call keeps those that redirects set.
    exchange.keepRedirectCookies = !request.cookies;
    exchange.userAgent = formUserAgent(extraHeaders);
    exchange.followRedirects = !request.noRedirect.value_or(false);
    exchange.timeouts = request.timeouts;
    exchange.proxy = request.proxyAddress.value_or("");
    exchange.routing = request.routing;
    Response response = perform(exchange, std::move(stop));
    if (response.sentHeaders && method == HttpMethod::post) {
        response.sentBody = exchange.body;
    }
    // Every failure gives the empty body, a body cut short included.
    if (!response.ok()) {
        response.body.clear();
    }
    return response;
}

}  // namespace moxilo::net
