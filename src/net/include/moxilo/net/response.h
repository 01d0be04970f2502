#pragma once
// What a client call hands back: the body, the response headers and status, and how
// the exchange failed, if it did.

#include <optional>
#include <string>

#include "moxilo/text/codec.h"

namespace moxilo::net {

// How a call failed; each failure's number is that of its status text.
enum class FetchError {
    none = 0,
    platformUnsupported = 700,  // libcurl cannot start or speaks no HTTP
    badUrl = 701,               // not an http:// or https:// address the client can take
    sessionFailed = 702,        // no transfer handle, or the proxy was refused
    connectionFailed = 703,     // the address or the routing was refused by the transfer handle
    requestFailed = 704,        // the method or the request body was refused
    timeoutsFailed = 705,
    credentialsFailed = 707,  // server or proxy credentials
    cookieOptionFailed = 708,
    redirectOptionFailed = 709,
    headersRejected = 710,  // a header line that is not "Name: value"
    sendFailed = 711,       // resolving, connecting, TLS or sending failed
    noResponse = 712,       // no complete response header arrived, or a redirect failed
    readFailed = 713,       // the body was cut, timed out or exceeded the size limit
};

// The status text, in code page 936, such as "701 解析URL地址失败!"; empty for none.
text::Text fetchErrorMessage(FetchError error);

// Texts are code page 936. A member that the call does not produce stays empty.
struct Response {
    // How the call failed, apart from what the server answered: a response can arrive
    // and its body still fail (a 200 whose body was cut short).
    FetchError error = FetchError::none;
    // The final response's status code, 0 when no response arrived, and its reason
    // phrase ("Not Found"), as far as they arrived; each client hands them out whenever
    // it hands out the headers.
    int statusCode = 0;
    text::Text reasonPhrase;
    // The clients' combined status text: the status line after "HTTP/1.1 " ("200 OK")
    // or, when the call failed, the error's message.
    text::Text status;
    // The final response's status line and header lines, each ending in CR LF, and the
    // empty line after them; every "Set-Cookie" in any letter case is spelt "Set-Cookie".
    text::Text headers;
    // The body: the page as UTF-8 for the page client, the bytes for the others.
    std::string body;
    // The name=value part of each cookie the response sets: "a=1; b=2".
    text::Text returnedCookies;
    // The request's cookies merged with the returned ones, when the request gave cookies
    // and the response headers arrived.
    std::optional<text::Text> mergedCookies;
    // The value of the response's last "Location: " line, when it has one.
    std::optional<text::Text> location;
    // What went out, once the request was ready to go: the complete header block and
    // the bytes of a POST body (form client).
    std::optional<text::Text> sentHeaders;
    std::optional<std::string> sentBody;
    // Every byte of the body, when the request asked for them (page client).
    std::optional<std::string> bodyBytes;
    // The body passed kMaxBodyBytes and was given up (the call failed with readFailed).
    bool bodyTooLarge = false;

    bool ok() const { return error == FetchError::none; }
    // The failure's numbered message ("713 读取数据失败!"), empty when the call did not fail.
    text::Text errorMessage() const { return fetchErrorMessage(error); }
};

// Marks `response` failed with `error`: its message becomes the status and the body
// empties, unless `keepBody` (the part of a body cut short that a client hands on).
void markFailed(Response& response, FetchError error, bool keepBody = false);

// A response to a call that failed with `error` before any exchange.
Response failedResponse(FetchError error);

}  // namespace moxilo::net
