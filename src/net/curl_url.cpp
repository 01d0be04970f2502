/*
 * Parses an address with libcurl's URL handle and reads it back as a WebAddress. parse fills a
 * handle, part copies one piece out of libcurl's memory, and clear removes one. parseWebAddress
 * keeps only http and https addresses with a host. It then clears user info, options and fragment,
 * reads the whole address back and percent-escapes it as the request URL.
 */
#include "curl_url.h"

#include <array>
#include <charconv>

#include "moxilo/text/text_to_utf8.h"

namespace moxilo::net {
namespace {

struct CurlFree {
    void operator()(char* text) const { curl_free(text); }
};

// Escapes each byte at or below space, DEL and each byte from 0x80 as %XX with upper-case hex: "a
// b" becomes "a%20b" and the UTF-8 bytes of "é" become "%C3%A9".
std::string percentEscapeUnsafe(std::string_view bytes) {
    constexpr std::array<char, 16> kDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                              '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    std::string escaped;
    escaped.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // libcurl decodes a percent-escaped host, so a control byte can come back raw.
        if (byte >= 0x80 || byte <= ' ' || byte == 0x7F) {
            escaped.append({'%', kDigits[byte >> 4], kDigits[byte & 0x0F]});
        } else {
            escaped.push_back(c);
        }
    }
    return escaped;
}

}  // namespace

std::optional<CurlUrl> CurlUrl::parse(std::string_view url) {
    CurlUrl parsed(curl_url());
    // curl_url_set reads a NUL-terminated string, which a string_view need not be.
    const std::string terminated(url);
    // A null handle from curl_url fails the parse the same way a refused address does.
    if (!parsed.handle_ || curl_url_set(parsed.handle_.get(), CURLUPART_URL, terminated.c_str(),
                                        CURLU_ALLOW_SPACE | CURLU_PATH_AS_IS) != CURLUE_OK) {
        return std::nullopt;
    }
    return parsed;
}

std::optional<std::string> CurlUrl::part(CURLUPart which, unsigned int flags) const {
    char* value = nullptr;
    if (curl_url_get(handle_.get(), which, &value, flags) != CURLUE_OK) {
        return std::nullopt;
    }
    // The temporary owner lives until the string is copied, then frees libcurl's text with
    // curl_free.
    return std::string(std::unique_ptr<char, CurlFree>(value).get());
}

bool CurlUrl::clear(CURLUPart which) {
    return curl_url_set(handle_.get(), which, nullptr, 0) == CURLUE_OK;
}

std::optional<WebAddress> parseWebAddress(std::string_view url) {
    std::optional<CurlUrl> parsed = CurlUrl::parse(url);
    if (!parsed) {
        return std::nullopt;
    }
    const std::optional<std::string> scheme = parsed->part(CURLUPART_SCHEME);
    std::optional<std::string> host = parsed->part(CURLUPART_HOST);
    // With CURLU_DEFAULT_PORT, an address without a port reads as its scheme's default.
    const std::optional<std::string> port = parsed->part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
    std::optional<std::string> path = parsed->part(CURLUPART_PATH);
    const std::optional<std::string> query = parsed->part(CURLUPART_QUERY);
    if (!scheme || (*scheme != "http" && *scheme != "https") || !host || host->empty() || !port ||
        !path) {
        return std::nullopt;
    }
    WebAddress address;
    address.https = *scheme == "https";
    address.host = std::move(*host);
    std::from_chars(port->data(), port->data() + port->size(), address.port);
    address.target = std::move(*path);
    if (query) {
        // Path "/a" with query "b=1" gives "/a?b=1".
        address.target.append("?").append(*query);
    }
    // libcurl would turn user info into an Authorization line: credentials go only
    // where a caller gives them as such.
    for (const CURLUPart left :
         {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS, CURLUPART_FRAGMENT}) {
        if (!parsed->clear(left)) {
            return std::nullopt;
        }
    }
    // Read back after the clears, so only scheme, host, port, path and query remain.
    const std::optional<std::string> requested = parsed->part(CURLUPART_URL);
    if (!requested) {
        return std::nullopt;
    }
    address.requestUrl = percentEscapeUnsafe(*requested);
    return address;
}

std::optional<std::string> requestUrl(std::string_view url) {
    std::optional<WebAddress> address = parseWebAddress(text::textToUtf8(url));
    return address ? std::optional(std::move(address->requestUrl)) : std::nullopt;
}

}  // namespace moxilo::net
