#include "response_headers.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "moxilo/net/cookies.h"
#include "moxilo/text/text_utils.h"

namespace moxilo::net {
namespace {

// "HTTP/1.1 " is 9 bytes: the status text starts at the 10th.
constexpr std::size_t kStatusTextOffset = 9;
constexpr std::string_view kLocationKey = "Location: ";

// Lines end where the collector ended them, at CR LF bytes: code page 936 text may hold
// the one-byte 0x80 (the euro sign), which a character step would pair with the CR.
text::Text statusText(std::string_view headers) {
    const std::size_t lineEnd = headers.find("\r\n", std::min(kStatusTextOffset, headers.size()));
    return lineEnd == std::string_view::npos
               ? text::Text()
               : text::Text(headers.substr(kStatusTextOffset, lineEnd - kStatusTextOffset));
}

// The code and the reason phrase of a status line "HTTP/1.1 404 Not Found"; 0 and empty
// when the line holds no code.
struct StatusLine {
    int code = 0;
    text::Text reasonPhrase;
};

StatusLine statusLine(std::string_view headers) {
    const std::string_view line = headers.substr(0, headers.find("\r\n"));
    const std::size_t codeStart = std::min(line.find(' '), line.size());
    const std::string_view rest = line.substr(std::min(codeStart + 1, line.size()));
    StatusLine status;
    const auto [codeEnd, error] =
        std::from_chars(rest.data(), rest.data() + rest.size(), status.code);
    if (error != std::errc() || !line.starts_with("HTTP/")) {
        return {};
    }
    const std::string_view afterCode = rest.substr(static_cast<std::size_t>(codeEnd - rest.data()));
    if (afterCode.starts_with(' ')) {
        status.reasonPhrase = text::Text(afterCode.substr(1));
    }
    return status;
}

std::optional<text::Text> location(std::string_view headers) {
    std::optional<text::Text> target;
    for (std::size_t start = 0; start < headers.size();) {
        const std::size_t end = std::min(headers.find("\r\n", start), headers.size());
        const std::string_view line = headers.substr(start, end - start);
        if (text::startsWithText(line, kLocationKey, text::LetterCase::ignored)) {
            target = text::Text(line.substr(kLocationKey.size()));
        }
        start = end + 2;
    }
    return target;
}

}  // namespace

void takeResponseHeaders(std::string_view headerBlock,
                         const std::optional<text::Text>& requestCookies, Response& response) {
    response.headers = normalizeSetCookieNames(headerBlock.substr(0, headerBlock.find('\0')));
    response.status = statusText(response.headers);
    StatusLine status = statusLine(response.headers);
    response.statusCode = status.code;
    response.reasonPhrase = std::move(status.reasonPhrase);
    response.returnedCookies = responseCookies(response.headers);
    response.location = location(response.headers);
    if (requestCookies) {
        text::Text merged = *requestCookies;
        cookieMerge(merged, response.returnedCookies);
        response.mergedCookies = std::move(merged);
    }
}

}  // namespace moxilo::net
