#pragma once
// The form client: one blocking HTTP or HTTPS exchange that sends a request with a
// fixed set of default header lines and hands back the response body as bytes. The
// request goes out exactly as built (libcurl adds only Host, User-Agent when the block
// has none, and Content-Length) and is always answered by the server: nothing caches.
//
// Failures raise nothing: the body comes back empty and Response::error tells why. That
// covers an address that cannot be taken apart, a connection that cannot be made, a
// response that does not arrive whole, a body above kMaxBodyBytes and a call cancelled
// through its stop token.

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

// Texts are code page 936. An absent argument counts as the empty text, 0 or false;
// the cookies argument alone tells absent from empty.
struct FormRequest {
    // "http://" or "https://" in any letter case, or no scheme at all (http).
    text::Text url;
    // GET, POST or HEAD; PUT, which the form client does not send, counts as GET.
    HttpMethod method = HttpMethod::get;
    // The body, sent with POST when bodyBytes is empty or absent. GET and HEAD send none.
    std::optional<text::Text> body;
    // Given, even empty: sent in a "Cookie: " line when not empty, the call keeps no
    // cookies of its own, and the response's cookies are merged into it
    // (Response::mergedCookies). Absent: cookies that redirects set within the call
    // go with its later requests.
    std::optional<text::Text> cookies;
    // Header lines joined by CR LF. A "User-Agent:" line among them names the agent.
    // A line that is not "Name: value" (an empty one included) fails the call.
    std::optional<text::Text> extraHeaders;
    std::optional<bool> noRedirect;  // true: hand back a redirect instead of following it
    // The body bytes, sent in preference to `body` when not empty.
    std::optional<std::string> bodyBytes;
    // A proxy as host:port, for http and https addresses alike (https through a CONNECT
    // tunnel, which carries the agent); empty or absent: a direct connection.
    std::optional<text::Text> proxyAddress;
    // The program keeps the defaults; tests shorten them.
    Timeouts timeouts = kTransferTimeouts;
    // The program gives none; see routing.h.
    Routing routing;
};

// Sends the request and waits for the whole response. The response's sentHeaders hold
// the extra headers completed with the default lines, and its sentBody the bytes of a
// POST body, once the request is ready to go out; its headers (past 1 MiB the exchange
// fails) once the exchange ran. Requesting `stop` from another thread ends the exchange
// within about a second, with the empty body.
Response submitForm(const FormRequest& request, std::stop_token stop = {});

}  // namespace moxilo::net
