// Every way an exchange can fail, and the numbered message each one gives.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "moxilo/text/codec.h"
#include "page_client_fixture.h"

namespace moxilo::net {
namespace {

using loopback::HttpTestServer;

// A failure paired with its expected message, written in UTF-8.
struct MessageCase {
    FetchError failure;
    const char* utf8;
};

// fetchErrorMessage returns code page 936 bytes, so each UTF-8 literal is converted with
// utf8ToText before comparing.
TEST(FetchErrorMessage, TextsAreTheCodePage936Messages) {
    const MessageCase cases[] = {
        {FetchError::platformUnsupported, "700 当前系统不支持WinHttp服务!"},
        {FetchError::badUrl, "701 解析URL地址失败!"},
        {FetchError::sessionFailed, "702 创建WinHttp会话失败!"},
        {FetchError::connectionFailed, "703 创建WinHttp连接失败!"},
        {FetchError::requestFailed, "704 创建WinHttp请求失败!"},
        {FetchError::timeoutsFailed, "705 设置超时时间失败!"},
        {FetchError::credentialsFailed, "707 设置代理凭证失败!"},
        {FetchError::cookieOptionFailed, "708 禁止自动设置Cookies失败!"},
        {FetchError::redirectOptionFailed, "709 重定向设置失败!"},
        {FetchError::headersRejected, "710 设置协议头失败!"},
        {FetchError::sendFailed, "711 发送请求失败!"},
        {FetchError::noResponse, "712 服务器未响应!"},
        {FetchError::readFailed, "713 读取数据失败!"},
    };
    for (const MessageCase& c : cases) {
        // Streams the UTF-8 text so a mismatch names the case that failed.
        EXPECT_EQ(fetchErrorMessage(c.failure), text::utf8ToText(c.utf8)) << c.utf8;
    }
}

// One byte more than the body cap.
constexpr std::size_t kOverLimit = kMaxBodyBytes + 1;

// The head is written exactly as given, with no Content-Length added, unlike Reply::ok.
Reply headThen(std::string head, std::string body, Reply::Ending ending) {
    Reply reply;
    reply.head = std::move(head);
    reply.body = std::move(body);
    reply.ending = ending;
    return reply;
}

Reply okHead(std::string_view length) {
    // This announces a length but sends no body itself. keepOpen means the connection is neither
    // closed nor reset, so callers add the body, filler or a different ending.
    return headThen("HTTP/1.1 200 OK\r\nContent-Length: " + std::string(length) + "\r\n\r\n", "",
                    Reply::Ending::keepOpen);
}

Reply trickle() {
    // 100 bytes, one every 200 ms: never idle for a second, but 20 s in all.
    Reply reply = okHead("100");
    // The filler bytes are sent tricklePause apart: 100 × 200 ms.
    reply.fillerBytes = 100;
    reply.tricklePause = std::chrono::milliseconds(200);
    return reply;
}

Reply oversized(bool announced) {
    // The announced form declares kOverLimit and keeps the connection open. The other form is
    // HTTP/1.0 with no length, so closing the connection ends the body. Both send kOverLimit
    // filler bytes.
    Reply reply = announced ? okHead(std::to_string(kOverLimit))
                            : headThen("HTTP/1.0 200 OK\r\n\r\n", "", Reply::Ending::close);
    reply.fillerBytes = kOverLimit;
    return reply;
}

Reply endlessRedirect() {
    // Every request, including the one to /loop, is redirected back to /loop.
    return Reply::withStatus("HTTP/1.1 302 Found", "Location: /loop\r\n", "");
}

// The reply is a factory so each request gets a fresh Reply.
struct FailureCase {
    const char* name;
    std::function<Reply()> reply;              // the server's answer
    std::function<void(PageRequest&)> adjust;  // what the request changes
    FetchError failure;
    std::size_t requestsReceived;  // by the server
};

class PageClientFailureTest : public PageClientTest,
                              public testing::WithParamInterface<FailureCase> {};

TEST_P(PageClientFailureTest, ReportsTheNumberedMessage) {
    const FailureCase& c = GetParam();
    // The server calls the factory for every request, including each redirect hop.
    serve([reply = c.reply](const std::string&) { return reply(); });
    PageRequest request = requestFor("/fault", 1);
    if (c.adjust) {
        c.adjust(request);
    }
    // This asks for the raw body bytes, so the test can check that a failed call hands out none.
    request.keepBodyBytes = true;

    const std::string page = fetch(request);
    // A readFailed call hands on the partial page, so only the other failures must give an empty
    // page.
    if (c.failure != FetchError::readFailed) {  // a cut read hands on what arrived
        EXPECT_EQ(page, "");
    }
    EXPECT_EQ(response_.error, c.failure);
    // On failure, status holds the numbered message instead of a status line.
    EXPECT_EQ(response_.status, fetchErrorMessage(c.failure));
    EXPECT_FALSE(response_.bodyBytes) << "a failed call hands out no body bytes";
    // Zero requests means the call failed before anything reached the server; otherwise the count
    // shows how far the exchange got.
    EXPECT_EQ(server_->requests().size(), c.requestsReceived);
}

void setUrl(PageRequest& request, std::string url) {
    request.url = std::move(url);
}

std::string unusedPortUrl() {
    return "http://127.0.0.1:" + std::to_string(HttpTestServer::unusedPort()) + "/";
}

// Address faults give badUrl and header faults give headersRejected, both before any contact. A
// refused connection and TLS to a plain server give sendFailed. Faults in the response head or in
// redirects, including a redirect to nobody, give noResponse, and faults in the body give
// readFailed.
INSTANTIATE_TEST_SUITE_P(
    PageClient, PageClientFailureTest,
    testing::Values(
        FailureCase{"EmptyUrl", [] { return Reply::ok(""); }, [](PageRequest& r) { setUrl(r, ""); },
                    FetchError::badUrl, 0},
        FailureCase{"NoScheme", [] { return Reply::ok(""); },
                    [](PageRequest& r) { setUrl(r, "127.0.0.1/face"); }, FetchError::badUrl, 0},
        FailureCase{"OtherScheme", [] { return Reply::ok(""); },
                    [](PageRequest& r) { setUrl(r, "ftp://127.0.0.1/x"); }, FetchError::badUrl, 0},
        FailureCase{"NoHost", [] { return Reply::ok(""); },
                    [](PageRequest& r) { setUrl(r, "http://"); }, FetchError::badUrl, 0},
        FailureCase{"NotAnAddress", [] { return Reply::ok(""); },
                    [](PageRequest& r) { setUrl(r, "http://[::1/x"); }, FetchError::badUrl, 0},
        FailureCase{"LineBreakInUrl", [] { return Reply::ok(""); },
                    [](PageRequest& r) { r.url += "\r\nX-Injected: 1"; }, FetchError::badUrl, 0},
        FailureCase{"PortOutOfRange", [] { return Reply::ok(""); },
                    [](PageRequest& r) { setUrl(r, "http://127.0.0.1:99999/"); },
                    FetchError::badUrl, 0},
        FailureCase{"HeaderLineWithoutColon", [] { return Reply::ok(""); },
                    [](PageRequest& r) { r.extraHeaders = "NoColon"; }, FetchError::headersRejected,
                    0},
        FailureCase{"HeaderNameWithBlank", [] { return Reply::ok(""); },
                    [](PageRequest& r) { r.extraHeaders = "Bad Name: x"; },
                    FetchError::headersRejected, 0},
        FailureCase{"EmptyLineInsideHeaders", [] { return Reply::ok(""); },
                    [](PageRequest& r) { r.extraHeaders = "A: 1\r\n\r\nB: 2"; },
                    FetchError::headersRejected, 0},
        FailureCase{"BareLineFeedInHeaders", [] { return Reply::ok(""); },
                    [](PageRequest& r) { r.extraHeaders = "A: 1\nB: 2"; },
                    FetchError::headersRejected, 0},
        FailureCase{"LineBreakInCookies", [] { return Reply::ok(""); },
                    [](PageRequest& r) { r.cookies = "a=1\r\nX-Injected: 1"; },
                    FetchError::headersRejected, 0},
        FailureCase{"NulInCookies", [] { return Reply::ok(""); },
                    [](PageRequest& r) { r.cookies = std::string("a=1\0b", 5); },
                    FetchError::headersRejected, 0},
        FailureCase{"NobodyListens", [] { return Reply::ok(""); },
                    [](PageRequest& r) { setUrl(r, unusedPortUrl()); }, FetchError::sendFailed, 0},
        FailureCase{"TlsToAPlainServer", [] { return Reply::ok(""); },
                    [](PageRequest& r) { r.url.replace(0, 4, "https"); }, FetchError::sendFailed,
                    0},
        FailureCase{"ResetBeforeResponse",
                    [] { return headThen("", "", Reply::Ending::reset); },
                    {},
                    FetchError::noResponse,
                    1},
        FailureCase{"ClosedBeforeResponse",
                    [] { return headThen("", "", Reply::Ending::close); },
                    {},
                    FetchError::noResponse,
                    1},
        FailureCase{"NoStatusLine",
                    [] { return headThen("garbage\r\n\r\n", "", Reply::Ending::close); },
                    {},
                    FetchError::noResponse,
                    1},
        FailureCase{
            "HeadersCutShort",
            [] { return headThen("HTTP/1.1 200 OK\r\nContent-Le", "", Reply::Ending::close); },
            {},
            FetchError::noResponse,
            1},
        FailureCase{"SilentServer",
                    [] { return headThen("", "", Reply::Ending::stall); },
                    {},
                    FetchError::noResponse,
                    1},
        FailureCase{
            "TooManyRedirects", endlessRedirect, {}, FetchError::noResponse, kMaxRedirects + 1},
        FailureCase{"RedirectToFtp",
                    [] {
                        // The server sees only the first request; the ftp Location is never
                        // requested.
                        return Reply::withStatus("HTTP/1.1 301 Moved",
                                                 "Location: ftp://127.0.0.1/x\r\n", "");
                    },
                    {},
                    FetchError::noResponse,
                    1},
        FailureCase{"RedirectToFile",
                    [] {
                        // The file Location is refused the same way, with one request recorded.
                        return Reply::withStatus("HTTP/1.1 302 Found",
                                                 "Location: file:///etc/passwd\r\n", "");
                    },
                    {},
                    FetchError::noResponse,
                    1},
        FailureCase{"RedirectToNobody",
                    [] {
                        // The redirect target refuses the connection, so the server still records
                        // only the first request.
                        return Reply::withStatus("HTTP/1.1 302 Found",
                                                 "Location: " + unusedPortUrl() + "\r\n", "");
                    },
                    {},
                    FetchError::noResponse,
                    1},
        FailureCase{"BodyCutShort",
                    [] {
                        // Announces 100 bytes but sends 10, then closes.
                        Reply reply = okHead("100");
                        reply.body = "only ten b";
                        reply.ending = Reply::Ending::close;
                        return reply;
                    },
                    {},
                    FetchError::readFailed,
                    1},
        FailureCase{"ResetInsideBody",
                    [] {
                        // The same short body as above, but the connection is reset.
                        Reply reply = okHead("100");
                        reply.body = "only ten b";
                        reply.ending = Reply::Ending::reset;
                        return reply;
                    },
                    {},
                    FetchError::readFailed,
                    1},
        FailureCase{"SilentAfterHeaders",
                    [] {
                        // The head is complete, then nothing arrives until the idle limit ends the
                        // read.
                        Reply reply = okHead("100");
                        reply.ending = Reply::Ending::stall;
                        return reply;
                    },
                    {},
                    FetchError::readFailed,
                    1},
        FailureCase{"TrickledBody", trickle, {}, FetchError::readFailed, 1},
        FailureCase{"OversizedAnnouncedBody",
                    [] { return oversized(true); },
                    {},
                    FetchError::readFailed,
                    1},
        FailureCase{"OversizedBodyUntilClose",
                    [] { return oversized(false); },
                    {},
                    FetchError::readFailed,
                    1}),
    [](const auto& test) { return test.param.name; });

// A cut body read keeps the headers and cookies that arrived, while status carries the readFailed
// message instead of "200 OK".
TEST_F(PageClientTest, FailedBodyReadKeepsItsMessageOverTheStatusLine) {
    Reply reply = okHead("100");
    reply.body = "partial";
    // The head is replaced after okHead so it carries a Set-Cookie line; it still announces 100
    // bytes.
    reply.head = "HTTP/1.1 200 OK\r\nSet-Cookie: s=1\r\nContent-Length: 100\r\n\r\n";
    reply.ending = Reply::Ending::close;
    serve(reply);
    PageRequest request = requestFor("/cut");
    request.cookies = "a=1";

    EXPECT_EQ(fetch(request), "partial") << "the part that arrived is handed on";
    EXPECT_EQ(response_.error, FetchError::readFailed);
    EXPECT_EQ(response_.status, fetchErrorMessage(FetchError::readFailed));
    EXPECT_EQ(response_.headers, reply.head) << "the headers that did arrive are handed out";
    EXPECT_EQ(response_.returnedCookies, "s=1");
    // The returned s=1 comes first, then the given a=1.
    EXPECT_EQ(response_.mergedCookies, "s=1; a=1");
}

}  // namespace
}  // namespace moxilo::net
