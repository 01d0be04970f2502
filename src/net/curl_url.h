#pragma once
// The one address parser of the clients: libcurl's URL handle (CURLU), owned, and the
// http:// or https:// address read through it.

#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace moxilo::net {

class CurlUrl {
public:
    // Empty when libcurl cannot take `url` apart. Spaces and bytes outside ASCII are
    // taken as they stand, and the path keeps its "." and ".." segments.
    static std::optional<CurlUrl> parse(std::string_view url);

    // The part as written; nothing when the address has none. `flags`: CURLU_* get flags.
    std::optional<std::string> part(CURLUPart which, unsigned int flags = 0) const;
    // Leaves the part out of the address; false when libcurl refuses.
    bool clear(CURLUPart which);

private:
    struct Cleanup {
        void operator()(CURLU* url) const { curl_url_cleanup(url); }
    };

    explicit CurlUrl(CURLU* handle) : handle_(handle) {}

    std::unique_ptr<CURLU, Cleanup> handle_;
};

struct WebAddress {
    bool https = false;
    std::string host;  // as written; an IPv6 literal keeps its brackets
    int port = 0;      // as written, else 443 for https and 80 for http
    // The path from its "/" with the query, fragment left out: "/a?b=1", "/?q".
    std::string target;
    // The address libcurl requests: no user info, no fragment, and every space and
    // byte outside ASCII percent-escaped as it is.
    std::string requestUrl;
};

// Nothing unless `url` is an absolute http:// or https:// address with a host.
std::optional<WebAddress> parseWebAddress(std::string_view url);

// The page client's address (a Text, sent as UTF-8) as libcurl requests it.
std::optional<std::string> requestUrl(std::string_view url);

}  // namespace moxilo::net
