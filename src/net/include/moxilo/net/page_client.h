#pragma once
// The page client: one blocking HTTP or HTTPS exchange that fetches a web page.
//
// Encoding contract. The page comes back as UTF-8 and is decoded exactly once, by
// the caller: text::percentDecode(page, true) (or text::utf8ToText when the page
// holds no percent escapes) turns it into Text. To make that hold for every page:
//   - a page that declares a charset in a <meta> tag within its first 1024 bytes is
//     converted from that charset to UTF-8 here (gbk and gb2312 included);
//   - a page that declares UTF-8, or no charset at all, is handed on as its bytes;
//   - percent escapes are left alone, so escaped UTF-8 titles decode in that one step.
// The page, Response::body, ends before the first NUL byte; Response::bodyBytes holds
// every byte received when the request asks for them.
//
// Failures raise nothing: the call returns the empty page, sets Response::error and
// writes its numbered message (code page 936) into Response::status. A body that fails
// to arrive whole (FetchError::readFailed) still has its response headers worked
// through, and a body cut short returns the page made of what did arrive (one over
// kMaxBodyBytes is refused whole); only the status and the body show the failure.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include "moxilo/net/curl_easy.h"
#include "moxilo/net/http_method.h"
#include "moxilo/net/response.h"
#include "moxilo/net/routing.h"
#include "moxilo/text/codec.h"

namespace moxilo::net {

// Texts are code page 936 unless said otherwise. An absent argument counts as the
// empty text, 0 or false; the cookies argument alone tells absent from empty.
struct PageRequest {
    text::Text url;  // absolute "http://" or "https://" address
    HttpMethod method = HttpMethod::get;
    // Sent unchanged, with every method but HEAD; GET sends only a non-empty body.
    std::optional<std::string> body;
    // Given, even empty: sent in a "Cookie: " line when not empty, cookies that redirects
    // set go with the later requests of this call, and the response's cookies are merged
    // into it (Response::mergedCookies). Absent: no cookie handling at all.
    std::optional<text::Text> cookies;
    // Request header lines joined by CR LF, without a final CR LF. They come first; each
    // default line (User-Agent, Accept, Accept-Encoding, Accept-Language, Content-Type,
    // Cache-Control) follows unless its key is already there.
    std::optional<text::Text> extraHeaders;
    std::optional<bool> noRedirect;            // true: hand back a redirect instead of following it
    std::optional<text::Text> serverUser;      // Basic credentials, used only when both
    std::optional<text::Text> serverPassword;  // the user and the password are non-empty
    std::optional<text::Text> proxyAddress;    // host or host:port; empty: no proxy
    std::optional<text::Text> proxyUser;       // Basic credentials for the proxy, used
    std::optional<text::Text> proxyPassword;   // only when both are non-empty
    // Seconds, 30 when 0 or less or absent. Resolving and connecting, and any wait for
    // the next byte, may each take this long; the whole exchange four times as long.
    std::optional<std::int32_t> timeoutSeconds;
    // True: Response::bodyBytes receives every byte of the body, which doubles the
    // memory a page takes.
    bool keepBodyBytes = false;
    // The program gives none; see routing.h.
    Routing routing;
};

// The time-outs a call with `timeoutSeconds` works with: each phase that long (30 s
// when 0 or less or absent), the whole exchange four times as long.
Timeouts pageTimeouts(std::optional<std::int32_t> timeoutSeconds);

// Fetches the page at request.url: its body is the page as UTF-8 (see the encoding
// contract above), or the empty text on failure (what arrived of a body cut short).
// Requesting `stop` from another thread ends the exchange soon after, as a failed read.
Response fetchPage(const PageRequest& request, std::stop_token stop = {});

}  // namespace moxilo::net
