/*
 * Turns a caller's address into the URL that libcurl requests. The Text form is first converted
 * from code page 936 to UTF-8; then spaces and bytes of 0x80 or more are percent-escaped. The
 * result is parsed by libcurl's URL API and must have an http or https scheme and a non-empty
 * host. User, password and options are then cleared, and the remaining URL is read back whole. Any
 * parse or set failure yields nothing.
 */
#include "page_url.h"

#include <curl/curl.h>

#include <array>
#include <memory>

#include "moxilo/text/text_to_utf8.h"

namespace moxilo::net {
namespace {

struct UrlCleanup {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlCleanup>;

struct StringFree {
    void operator()(char* text) const { curl_free(text); }
};
using CurlString = std::unique_ptr<char, StringFree>;

std::string percentEscapeUnsafe(std::string_view bytes) {
    constexpr std::array<char, 16> kDigits = {'0', '1', '2', '3', '4', '5', '6', '7',
                                              '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    std::string escaped;
    escaped.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || byte == ' ') {
            // High nibble, then low nibble: a space becomes "%20" and byte 0xE4 becomes "%E4";
            // every other ASCII byte passes through unchanged.
            escaped.append({'%', kDigits[byte >> 4], kDigits[byte & 0x0F]});
        } else {
            escaped.push_back(c);
        }
    }
    return escaped;
}

std::optional<std::string> part(const UrlHandle& url, CURLUPart which) {
    char* value = nullptr;
    if (curl_url_get(url.get(), which, &value, 0) != CURLUE_OK) {
        return std::nullopt;
    }
    // Wrapping the pointer in CurlString frees libcurl's copy once the std::string has been built
    // from it.
    return std::string(CurlString(value).get());
}

}  // namespace

std::optional<std::string> requestUrlOfBytes(std::string_view url) {
    const std::string escaped = percentEscapeUnsafe(url);
    const UrlHandle parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, escaped.c_str(), 0) != CURLUE_OK) {
        return std::nullopt;
    }
    const std::optional<std::string> scheme = part(parsed, CURLUPART_SCHEME);
    const std::optional<std::string> host = part(parsed, CURLUPART_HOST);
    if (!scheme || (*scheme != "http" && *scheme != "https") || !host || host->empty()) {
        return std::nullopt;
    }
    // libcurl would turn user info into an Authorization line: credentials go only
    // where a caller gives them as such.
    for (const CURLUPart credential : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS}) {
        // Setting a part to nullptr clears it; if libcurl refuses, the whole address is rejected.
        if (curl_url_set(parsed.get(), credential, nullptr, 0) != CURLUE_OK) {
            return std::nullopt;
        }
    }
    // The URL libcurl assembles from the parts that remain is the string handed to the exchange.
    return part(parsed, CURLUPART_URL);
}

std::optional<std::string> requestUrl(std::string_view url) {
    return requestUrlOfBytes(text::textToUtf8(url));
}

}  // namespace moxilo::net
