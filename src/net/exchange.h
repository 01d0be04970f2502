#pragma once
// One exchange with a server, the work every client shares: the transfer handle set up
// for the request, the transfer run, the response collected and reported once. The
// clients are presets over it: each builds its Exchange and keeps its own rules for what
// it hands on.

#include <optional>
#include <stop_token>
#include <string>

#include "moxilo/net/curl_easy.h"
#include "moxilo/net/http_method.h"
#include "moxilo/net/response.h"
#include "moxilo/net/routing.h"
#include "moxilo/net/transfer_limits.h"
#include "moxilo/text/codec.h"

namespace moxilo::net {

struct Exchange {
    std::string url;  // as libcurl requests it
    HttpMethod method = HttpMethod::get;
    // Sent with every method but HEAD; GET sends it only when it is not empty.
    std::string body;
    // The request's header lines joined by CR LF, a final CR LF allowed; sent as they stand.
    text::Text headerBlock;
    // The caller's cookie list: refused when it would break its header line, and merged
    // with the cookies the response sets (Response::mergedCookies). It goes out only as
    // far as the header block carries it.
    std::optional<text::Text> cookies;
    // Cookies that redirects set go with the later requests of the exchange.
    bool keepRedirectCookies = false;
    // libcurl's own User-Agent line (sent when the block has none) and the CONNECT
    // request's agent; empty: none.
    std::string userAgent;
    bool http10 = false;
    bool followRedirects = true;
    Timeouts timeouts = kTransferTimeouts;
    std::string proxy;  // host or host:port; empty: a direct connection
    std::optional<Credentials> serverCredentials;
    std::optional<Credentials> proxyCredentials;
    Routing routing;  // none in the program: tests route names and ports of their own
};

// Runs `exchange` on a fresh handle. A setting that libcurl refuses fails the call before
// anything is sent, with the failure that names it. Otherwise the response carries what
// was sent (sentHeaders), the final response's headers, status and cookies as far as
// they arrived, and its body, whole or, when it was cut short, the part that arrived; a
// body past kMaxBodyBytes, or no final response, gives none. Requesting `stop` ends the
// transfer soon after, as one whose body or response did not arrive.
Response perform(const Exchange& exchange, std::stop_token stop);

// The same on `easy`, which keeps its connections from the exchanges it served before.
// Those must have had this one's shape: credentials and the keeping of redirect cookies,
// once set, stay with the handle. Its routing does not: each exchange has its own.
Response perform(CurlEasy& easy, const Exchange& exchange, std::stop_token stop);

}  // namespace moxilo::net
