#include "moxilo/net/form_address.h"

#include <algorithm>
#include <charconv>

#include "curl_url.h"
#include "moxilo/text/text_utils.h"

namespace moxilo::net {
namespace {

constexpr std::string_view kHttps = "https://";
constexpr std::string_view kHttp = "http://";
constexpr std::string_view kSchemeEnd = "://";
constexpr std::int32_t kHighestPort = 65535;

bool isSchemeCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

// True when the address begins with a scheme of its own ("ftp://"), which the form
// client does not speak; "host/x?u=http://y" has none.
bool namesAnotherScheme(std::string_view url) {
    const std::size_t end = url.find(kSchemeEnd);
    if (end == std::string_view::npos || end == 0) {
        return false;
    }
    const std::string_view scheme = url.substr(0, end);
    return std::all_of(scheme.begin(), scheme.end(), isSchemeCharacter);
}

// Offset of the last match of `needle` that starts on a character, or npos.
std::size_t findLast(std::string_view text, std::string_view needle) {
    std::size_t last = std::string_view::npos;
    for (std::size_t at = text::findText(text, needle); at != std::string_view::npos;
         at = text::findText(text, needle, at + needle.size())) {
        last = at;
    }
    return last;
}

// The leading digits of `text`; 0 without any, or when no connection can use them.
std::int32_t leadingPort(std::string_view text) {
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && number >= 0 && number <= kHighestPort ? number : 0;
}

// The address rewritten so that libcurl reads it as the form client does: without a
// scheme it is http, user info ends at the last "@", the host ends at its first ":"
// and the port is the leading digits after its last ":".
std::optional<std::string> asAbsoluteUrl(std::string_view url) {
    std::string_view scheme = kHttp;
    std::string_view rest = url;
    if (text::startsWithText(url, kHttps, text::LetterCase::ignored)) {
        scheme = kHttps;
        rest.remove_prefix(kHttps.size());
    } else if (text::startsWithText(url, kHttp, text::LetterCase::ignored)) {
        rest.remove_prefix(kHttp.size());
    } else if (namesAnotherScheme(url)) {
        return std::nullopt;
    }
    // "/", "?" and "#" are below every second byte of a two-byte character.
    const std::size_t authorityEnd = std::min(rest.find_first_of("/?#"), rest.size());
    std::string_view authority = rest.substr(0, authorityEnd);
    if (const std::size_t at = findLast(authority, "@"); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    const std::size_t hostEnd = authority.starts_with('[')
                                    ? std::min(authority.find("]:"), authority.size() - 1) + 1
                                    : std::min(authority.find(':'), authority.size());
    if (hostEnd == 0) {
        return std::nullopt;  // libcurl would take the path for the host
    }
    std::string absolute = std::string(scheme).append(authority.substr(0, hostEnd));
    if (hostEnd < authority.size()) {
        absolute.append(":").append(
            std::to_string(leadingPort(authority.substr(authority.rfind(':') + 1))));
    }
    return absolute.append(rest.substr(authorityEnd));
}

}  // namespace

std::optional<FormAddress> parseFormAddress(std::string_view url) {
    const std::optional<std::string> absolute = asAbsoluteUrl(url);
    std::optional<WebAddress> address = absolute ? parseWebAddress(*absolute) : std::nullopt;
    if (!address) {
        return std::nullopt;
    }
    return FormAddress{.https = address->https,
                       .host = text::asciiLowerCased(address->host),
                       .port = address->port,
                       .path = std::move(address->target),
                       .requestUrl = std::move(address->requestUrl)};
}

}  // namespace moxilo::net
