#include "response_headers.h"

#include "moxilo/net/cookies.h"
#include "moxilo/text/codec.h"
#include "moxilo/text/text_utils.h"

namespace moxilo::net {
namespace {

// "HTTP/1.1 " is 9 bytes: the status text starts at the 10th.
constexpr std::size_t kStatusTextOffset = 9;
constexpr std::string_view kLocationKey = "Location: ";

text::Text statusText(std::string_view headers) {
    const std::size_t lineEnd = text::findText(headers, "\r\n", kStatusTextOffset);
    return lineEnd == std::string_view::npos
               ? text::Text()
               : text::Text(headers.substr(kStatusTextOffset, lineEnd - kStatusTextOffset));
}

std::optional<text::Text> location(std::string_view headers) {
    std::optional<text::Text> target;
    for (const text::Text& line : text::splitText(headers, "\r\n")) {
        if (text::startsWithText(line, kLocationKey, text::LetterCase::ignored)) {
            target = line.substr(kLocationKey.size());
        }
    }
    return target;
}

}  // namespace

void takeResponseHeaders(std::string_view headerBlock,
                         const std::optional<text::Text>& requestCookies, Response& response) {
    // The block as code page 936 text: a byte that starts no character of it becomes "?",
    // so a stray high byte cannot take the CR after it for its second byte and run one
    // header line into the next.
    const text::Text asText =
        text::fromWide(text::toWide(headerBlock.substr(0, headerBlock.find('\0'))));
    response.headers = normalizeSetCookieNames(asText);
    response.status = statusText(response.headers);
    response.returnedCookies = responseCookies(response.headers);
    response.location = location(response.headers);
    if (requestCookies) {
        text::Text merged = *requestCookies;
        cookieMerge(merged, response.returnedCookies);
        response.mergedCookies = std::move(merged);
    }
}

}  // namespace moxilo::net
