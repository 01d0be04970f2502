#include "moxilo/net/curl_easy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "curl_url.h"
#include "moxilo/net/address_reach.h"
#include "moxilo/net/cookies.h"
#include "moxilo/text/text_utils.h"

namespace moxilo::net {
namespace {

constexpr const char* kWebProtocols = "http,https";
// Eight times libcurl's default: a large page arrives in an eighth of the reads, polls and
// body calls (the calls into the kernel cost most of a loopback transfer), for 112 KiB more
// per handle.
constexpr long kReceiveBufferBytes = 128L * 1024;

// Initialises libcurl once for the process and cleans it up at exit.
class CurlGlobal {
public:
    CurlGlobal() : ready_(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK && speaksHttp()) {}
    ~CurlGlobal() { curl_global_cleanup(); }
    CurlGlobal(const CurlGlobal&) = delete;
    CurlGlobal& operator=(const CurlGlobal&) = delete;

    bool ready() const { return ready_; }

private:
    static bool speaksHttp() {
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        for (const char* const* protocol = info->protocols; *protocol != nullptr; ++protocol) {
            if (std::strcmp(*protocol, "http") == 0) {
                return true;
            }
        }
        return false;
    }

    bool ready_;
};

std::size_t receiveHeaderLine(char* data, std::size_t size, std::size_t count, void* collector) {
    const std::size_t length = size * count;
    return static_cast<ResponseCollector*>(collector)->addHeaderLine({data, length}) ? length : 0;
}

std::size_t receiveBodyBytes(char* data, std::size_t size, std::size_t count, void* collector) {
    const std::size_t length = size * count;
    return static_cast<ResponseCollector*>(collector)->addBodyBytes({data, length}) ? length : 0;
}

int checkStop(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

// The host of the URL the handle is about to request (redirects included), with its
// ASCII letters in lower case.
std::string currentHost(CURL* handle) {
    const char* url = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || url == nullptr) {
        return {};
    }
    const std::optional<CurlUrl> parsed = CurlUrl::parse(url);
    const std::optional<std::string> host =
        parsed ? parsed->part(CURLUPART_HOST) : std::optional<std::string>();
    return host ? text::asciiLowerCased(*host) : std::string();
}

std::optional<long> redirectsFollowed(CURL* handle) {
    long redirects = 0;
    return curl_easy_getinfo(handle, CURLINFO_REDIRECT_COUNT, &redirects) == CURLE_OK
               ? std::optional(redirects)
               : std::nullopt;
}

struct NumericAddress {
    std::string text;  // empty for an address that is neither IPv4 nor IPv6
    long port = 0;
};

// libcurl's address holds `addrlen` bytes, an IPv6 address more than its declared field.
NumericAddress numericAddress(const curl_sockaddr& address) {
    std::array<char, INET6_ADDRSTRLEN> text{};
    if (address.family == AF_INET && address.addrlen >= sizeof(sockaddr_in)) {
        sockaddr_in v4{};
        std::memcpy(&v4, &address.addr, sizeof v4);
        ::inet_ntop(AF_INET, &v4.sin_addr, text.data(), text.size());
        return {text.data(), ntohs(v4.sin_port)};
    }
    if (address.family == AF_INET6 && address.addrlen >= sizeof(sockaddr_in6)) {
        sockaddr_in6 v6{};
        std::memcpy(&v6, &address.addr, sizeof v6);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, text.data(), text.size());
        return {text.data(), ntohs(v6.sin6_port)};
    }
    return {};
}

}  // namespace

// Runs before each connection of a transfer opens, and before each request once its
// connection stands and before a byte of it is sent.
struct CurlEasy::RequestHooks {
    CURL* handle = nullptr;
    bool proxied = false;
    bool keepsCookies = false;
    std::optional<CurlHeaderList> headers;
    Routing routing;
    // The resolve list libcurl reads at the start of each transfer.
    CurlList resolveList;
    // Set while a transfer runs: still holds the previous response when the next
    // request of a redirect is about to go.
    const ResponseCollector* collector = nullptr;
    TransferReachRule reachRule;
    std::map<std::string, text::Text> cookiesByHost;
    std::string previousHost;

    // A refusal here opens no connection at all: libcurl calls this before connecting.
    static curl_socket_t openSocket(void* self, curlsocktype /*purpose*/, curl_sockaddr* address) {
        RequestHooks& hooks = *static_cast<RequestHooks*>(self);
        const std::optional<long> redirects = redirectsFollowed(hooks.handle);
        const auto [numeric, port] = numericAddress(*address);
        if (!redirects || !hooks.admit(*redirects, numeric, port, currentHost(hooks.handle))) {
            return CURL_SOCKET_BAD;
        }
        return ::socket(address->family, address->socktype, address->protocol);
    }

    // libcurl's callback type fixes the parameters, const or not.
    static int beforeRequest(void* self,
                             char* primaryIp,  // NOLINT(readability-non-const-parameter)
                             char* /*localIp*/, int primaryPort, int /*localPort*/) {
        RequestHooks& hooks = *static_cast<RequestHooks*>(self);
        const std::optional<long> redirects = redirectsFollowed(hooks.handle);
        if (!redirects) {
            return CURL_PREREQFUNC_ABORT;
        }
        const std::string host = currentHost(hooks.handle);
        // Judged again: a request may go out on a connection kept from before.
        const bool go = hooks.admit(*redirects, primaryIp, primaryPort, host) &&
                        (!hooks.keepsCookies || hooks.passOnCookies(*redirects, host));
        return go ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
    }

    // The first request sets the origin; a redirect that leads from the internet to the
    // user's machine or network is refused, and so is a name rebound to lead there.
    bool admit(long redirects, std::string_view primaryIp, long primaryPort,
               std::string_view host) {
        // Through a proxy the connection leads to the proxy: only the URL tells where.
        const AddressReach reach =
            proxied ? reachOfHostName(host) : reachOfConnection(primaryIp, primaryPort, routing);
        return reachRule.admits(redirects > 0, host, reach);
    }

    // Cookies that a redirect set go with the later requests to its host, in the one
    // cookie line of the header block.
    bool passOnCookies(long redirects, const std::string& host) {
        if (redirects > 0 && collector != nullptr) {
            text::Text returned =
                responseCookies(normalizeSetCookieNames(collector->headerBlock()));
            cookieMerge(cookiesByHost[previousHost], returned);
        }
        previousHost = host;
        const auto kept = cookiesByHost.find(host);
        return !headers || headers->setCookiesBesidesTheBlocks(
                               kept == cookiesByHost.end() ? std::string_view() : kept->second);
    }
};

namespace {

template <typename Value>
bool setOption(CURL* handle, CURLoption option, Value value) {
    return curl_easy_setopt(handle, option, value) == CURLE_OK;
}

}  // namespace

FetchError fetchErrorOf(TransferError error) {
    switch (error) {
        case TransferError::none:
            return FetchError::none;
        case TransferError::requestNotSent:
            return FetchError::sendFailed;
        case TransferError::noResponse:
            return FetchError::noResponse;
        case TransferError::bodyIncomplete:
        case TransferError::bodyTooLarge:
            return FetchError::readFailed;
    }
    return FetchError::noResponse;
}

bool curlReady() {
    static const CurlGlobal global;
    return global.ready();
}

std::optional<CurlEasy> CurlEasy::create() {
    if (!curlReady()) {
        return std::nullopt;
    }
    CURL* handle = curl_easy_init();
    if (handle == nullptr) {
        return std::nullopt;
    }
    CurlEasy easy(handle);
    CURL* const h = easy.handle_.get();
    const bool configured =
        setOption(h, CURLOPT_NOSIGNAL, 1L) &&
        setOption(h, CURLOPT_BUFFERSIZE, kReceiveBufferBytes) &&
        setOption(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) &&
        setOption(h, CURLOPT_PROTOCOLS_STR, kWebProtocols) &&
        setOption(h, CURLOPT_REDIR_PROTOCOLS_STR, kWebProtocols) &&
        setOption(h, CURLOPT_SSL_VERIFYPEER, 1L) && setOption(h, CURLOPT_SSL_VERIFYHOST, 2L) &&
        setOption(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) && setOption(h, CURLOPT_PROXY, "") &&
        setOption(h, CURLOPT_OPENSOCKETFUNCTION, &RequestHooks::openSocket) &&
        setOption(h, CURLOPT_OPENSOCKETDATA, easy.hooks_.get()) &&
        setOption(h, CURLOPT_PREREQFUNCTION, &RequestHooks::beforeRequest) &&
        setOption(h, CURLOPT_PREREQDATA, easy.hooks_.get());
    if (!configured) {
        return std::nullopt;
    }
    return easy;
}

CurlEasy::CurlEasy(CURL* handle) : handle_(handle), hooks_(std::make_unique<RequestHooks>()) {
    hooks_->handle = handle;
}

CurlEasy::CurlEasy(CurlEasy&&) noexcept = default;
CurlEasy& CurlEasy::operator=(CurlEasy&&) noexcept = default;
CurlEasy::~CurlEasy() = default;

bool CurlEasy::setUrl(const std::string& url) {
    return setOption(handle_.get(), CURLOPT_URL, url.c_str());
}

bool CurlEasy::setMethod(HttpMethod method, std::string_view body) {
    CURL* const h = handle_.get();
    const auto setBody = [h, body] {
        return setOption(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) &&
               setOption(h, CURLOPT_COPYPOSTFIELDS, body.empty() ? "" : body.data());
    };
    switch (method) {
        case HttpMethod::head:
            return setOption(h, CURLOPT_NOBODY, 1L);
        case HttpMethod::post:
            return setBody();
        case HttpMethod::put:
            return setOption(h, CURLOPT_CUSTOMREQUEST, "PUT") && setBody();
        case HttpMethod::get:
            return body.empty() ? setOption(h, CURLOPT_HTTPGET, 1L)
                                : setOption(h, CURLOPT_CUSTOMREQUEST, "GET") && setBody();
    }
    return false;
}

bool CurlEasy::setTimeouts(const Timeouts& timeouts) {
    using std::chrono::ceil;
    using std::chrono::seconds;
    CURL* const h = handle_.get();
    // libcurl counts idle time in whole seconds: "slower than 1 byte/s for that long".
    const long idleSeconds = std::max(1L, static_cast<long>(ceil<seconds>(timeouts.idle).count()));
    return setOption(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count())) &&
           setOption(h, CURLOPT_LOW_SPEED_LIMIT, 1L) &&
           setOption(h, CURLOPT_LOW_SPEED_TIME, idleSeconds) &&
           setOption(h, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.total.count()));
}

bool CurlEasy::setServerCredentials(const Credentials& credentials) {
    CURL* const h = handle_.get();
    return setOption(h, CURLOPT_HTTPAUTH, static_cast<unsigned long>(CURLAUTH_BASIC)) &&
           setOption(h, CURLOPT_USERNAME, std::string(credentials.user).c_str()) &&
           setOption(h, CURLOPT_PASSWORD, std::string(credentials.password).c_str());
}

bool CurlEasy::setProxy(const std::string& address) {
    hooks_->proxied = !address.empty();
    CURL* const h = handle_.get();
    return setOption(h, CURLOPT_PROXY, address.c_str()) &&
           (address.empty() || setOption(h, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP)));
}

bool CurlEasy::setProxyCredentials(const Credentials& credentials) {
    CURL* const h = handle_.get();
    return setOption(h, CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_BASIC)) &&
           setOption(h, CURLOPT_PROXYUSERNAME, std::string(credentials.user).c_str()) &&
           setOption(h, CURLOPT_PROXYPASSWORD, std::string(credentials.password).c_str());
}

void CurlEasy::keepRedirectCookies() {
    hooks_->keepsCookies = true;
}

bool CurlEasy::setRedirects(bool follow, long maxRedirects) {
    followsRedirects_ = follow;
    CURL* const h = handle_.get();
    return setOption(h, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L) &&
           setOption(h, CURLOPT_MAXREDIRS, maxRedirects);
}

bool CurlEasy::setRouting(const Routing& routing) {
    // libcurl keeps a resolve list's names in the handle's cache for good: the names of the
    // routing before are taken out ("-name:port") before the new ones go in.
    CurlList list;
    for (const auto& [name, port] : hooks_->routing.loopbackNames) {
        const std::string entry = "-" + name + ":" + std::to_string(port);
        if (!appendToCurlList(list, entry.c_str())) {
            return false;
        }
    }
    for (const auto& [name, port] : routing.loopbackNames) {
        const std::string entry = name + ":" + std::to_string(port) + ":127.0.0.1";
        if (!appendToCurlList(list, entry.c_str())) {
            return false;
        }
    }
    CURL* const h = handle_.get();
    const bool changed = routing != hooks_->routing;
    if (!setOption(h, CURLOPT_RESOLVE, list.get()) ||
        !setOption(h, CURLOPT_FRESH_CONNECT, changed ? 1L : 0L)) {
        return false;
    }
    hooks_->resolveList = std::move(list);
    hooks_->routing = routing;
    return true;
}

bool CurlEasy::setHeaders(CurlHeaderList headers) {
    hooks_->headers = std::move(headers);
    return setOption(handle_.get(), CURLOPT_HTTPHEADER, hooks_->headers->get());
}

bool CurlEasy::setUserAgent(const std::string& agent) {
    return setOption(handle_.get(), CURLOPT_USERAGENT, agent.c_str());
}

bool CurlEasy::useHttp10() {
    return setOption(handle_.get(), CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
}

bool CurlEasy::setStopToken(std::stop_token stop) {
    CURL* const h = handle_.get();
    if (!stop.stop_possible()) {
        return setOption(h, CURLOPT_NOPROGRESS, 1L);
    }
    if (!stop_) {
        stop_ = std::make_unique<std::stop_token>();
    }
    *stop_ = std::move(stop);
    return setOption(h, CURLOPT_XFERINFOFUNCTION, checkStop) &&
           setOption(h, CURLOPT_XFERINFODATA, stop_.get()) && setOption(h, CURLOPT_NOPROGRESS, 0L);
}

TransferError CurlEasy::perform(ResponseCollector& collector) {
    CURL* const h = handle_.get();
    const bool receiving = setOption(h, CURLOPT_HEADERFUNCTION, receiveHeaderLine) &&
                           setOption(h, CURLOPT_HEADERDATA, &collector) &&
                           setOption(h, CURLOPT_WRITEFUNCTION, receiveBodyBytes) &&
                           setOption(h, CURLOPT_WRITEDATA, &collector);
    if (!receiving) {
        return TransferError::requestNotSent;
    }
    hooks_->collector = &collector;
    hooks_->reachRule.startTransfer();
    hooks_->cookiesByHost.clear();
    const CURLcode code = curl_easy_perform(h);
    hooks_->collector = nullptr;
    if (code == CURLE_OK) {
        // libcurl accepts a connection closed in the middle of the header lines.
        return collector.headersComplete() ? TransferError::none : TransferError::noResponse;
    }
    if (collector.bodyTooLarge()) {
        return TransferError::bodyTooLarge;
    }
    // A redirect that is being followed is not the final response: its failures are the
    // response's failures, not the body's.
    if (collector.headersComplete() && !(followsRedirects_ && collector.isRedirect())) {
        return TransferError::bodyIncomplete;
    }
    if (!collector.responseStarted() && (code == CURLE_SEND_ERROR || !requestWasSent())) {
        return TransferError::requestNotSent;
    }
    return TransferError::noResponse;
}

bool CurlEasy::requestWasSent() const {
    curl_off_t pretransfer = 0;
    return curl_easy_getinfo(handle_.get(), CURLINFO_PRETRANSFER_TIME_T, &pretransfer) ==
               CURLE_OK &&
           pretransfer > 0;
}

}  // namespace moxilo::net
