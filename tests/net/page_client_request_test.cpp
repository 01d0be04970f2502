// What the page client puts on the wire.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "page_client_fixture.h"

namespace moxilo::net {
namespace {

// Compares the whole request byte for byte, so an added, dropped or reordered header fails here.
// With no method, body, headers or time-out set, the request is only the request line, the Host
// line, the six default lines and the blank line.
TEST_F(PageClientTest, DefaultRequestCarriesTheDefaultHeaderBlock) {
    serve(Reply::ok("<html>x</html>"));
    PageRequest request;
    request.url = server_->url("/face/ListWithImage.aspx?pn=1");

    EXPECT_EQ(fetch(request), "<html>x</html>");
    EXPECT_EQ(onlyRequest(), "GET /face/ListWithImage.aspx?pn=1 HTTP/1.1\r\n" + hostLine() +
                                 std::string(kDefaultHeaderLines) + "\r\n");
    // ok() does not mean a 2xx status: the 404 test in the response tests also expects it true.
    // The status keeps the code and reason but drops the protocol, so "HTTP/1.1 200 OK" gives "200
    // OK".
    EXPECT_TRUE(response_.ok());
    EXPECT_EQ(response_.status, "200 OK");
}

// One verb case. methodIndex goes to methodForIndex, and an absent index counts as 0. body is what
// the request is given. sentBody is what must follow the blank line.
struct MethodCase {
    const char* name;
    std::optional<std::int32_t> methodIndex;
    std::optional<std::string> body;
    std::string requestLine;
    std::optional<std::string> sentBody;  // with its Content-Length line; absent: neither
};

class PageClientMethodTest : public PageClientTest,
                             public testing::WithParamInterface<MethodCase> {};

TEST_P(PageClientMethodTest, SendsVerbAndBody) {
    const MethodCase& c = GetParam();
    serve(Reply::ok("done"));
    PageRequest request = requestFor("/p");
    // An absent index goes in as 0, so "AbsentIsGet" and "Get" make the same call. The cases
    // expect 0 to give GET, 1 POST, 2 HEAD and 3 PUT. Values out of that range, such as 4 and -1,
    // fall back to GET.
    request.method = methodForIndex(c.methodIndex.value_or(0));
    request.body = c.body;

    fetch(request);
    // Content-Length counts the bytes of the expected body: "data" gives 4, and the 7-byte body
    // gives 7. A present but empty sentBody still expects "Content-Length: 0", which POST and PUT
    // without a body need. A GET given an empty body expects no line at all.
    const std::string contentLength =
        c.sentBody ? "Content-Length: " + std::to_string(c.sentBody->size()) + "\r\n" : "";
    // The Content-Length line comes after the six default lines and just before the blank line.
    // The body bytes follow that blank line.
    EXPECT_EQ(onlyRequest(), c.requestLine + hostLine() + std::string(kDefaultHeaderLines) +
                                 contentLength + "\r\n" + c.sentBody.value_or(""));
}

// HEAD drops a given body, while GET sends a non-empty one with its length. The last case is built
// with the sized string constructor, so the zero byte stays in. The zero byte, '%' and '+' must
// all arrive unescaped.
INSTANTIATE_TEST_SUITE_P(
    PageClient, PageClientMethodTest,
    testing::Values(MethodCase{"AbsentIsGet", {}, {}, "GET /p HTTP/1.1\r\n", {}},
                    MethodCase{"Get", 0, {}, "GET /p HTTP/1.1\r\n", {}},
                    MethodCase{"GetWithEmptyBody", 0, "", "GET /p HTTP/1.1\r\n", {}},
                    MethodCase{"Post", 1, "a=1&t=\xD6\xD0", "POST /p HTTP/1.1\r\n",
                               "a=1&t=\xD6\xD0"},
                    MethodCase{"PostWithoutBody", 1, {}, "POST /p HTTP/1.1\r\n", ""},
                    MethodCase{"HeadSendsNoBody", 2, "ignored", "HEAD /p HTTP/1.1\r\n", {}},
                    MethodCase{"Put", 3, "data", "PUT /p HTTP/1.1\r\n", "data"},
                    MethodCase{"PutWithoutBody", 3, {}, "PUT /p HTTP/1.1\r\n", ""},
                    MethodCase{"FourIsGet", 4, {}, "GET /p HTTP/1.1\r\n", {}},
                    MethodCase{"MinusOneIsGet", -1, {}, "GET /p HTTP/1.1\r\n", {}},
                    MethodCase{"GetWithBodySendsIt", 0, "q=1", "GET /p HTTP/1.1\r\n", "q=1"},
                    MethodCase{"BodyBytesGoUnchanged", 1, std::string("a\0b%20+", 7),
                               "POST /p HTTP/1.1\r\n", std::string("a\0b%20+", 7)}),
    [](const auto& test) { return test.param.name; });

// One header-block case. extraHeaders holds CRLF-separated lines without a final CRLF, and the
// client ends each line with CRLF. cookies is the cookies argument, and headerLines is the exact
// text expected between the Host line and the blank line.
struct HeaderBlockCase {
    const char* name;
    std::optional<std::string> extraHeaders;
    std::optional<std::string> cookies;
    std::string headerLines;  // every line after the Host line
};

class PageClientHeaderBlockTest : public PageClientTest,
                                  public testing::WithParamInterface<HeaderBlockCase> {};

TEST_P(PageClientHeaderBlockTest, SendsTheBlockInOrder) {
    const HeaderBlockCase& c = GetParam();
    serve(Reply::ok("ok"));
    // requestFor sets a 5-second time-out by default. A case that hangs therefore fails after
    // seconds, not minutes.
    PageRequest request = requestFor("/h");
    request.extraHeaders = c.extraHeaders;
    request.cookies = c.cookies;

    fetch(request);
    EXPECT_TRUE(response_.ok());
    // The Host line always comes right after the request line, before any caller line.
    EXPECT_EQ(onlyRequest(), "GET /h HTTP/1.1\r\n" + hostLine() + c.headerLines + "\r\n");
}

const std::string kDefaults(kDefaultHeaderLines);
// find("Accept: ") lands on the second default line, because the trailing space keeps it from
// matching "Accept-Encoding". The substring is therefore the default block minus its first line,
// User-Agent.
const std::string kDefaultsWithoutUserAgent = kDefaults.substr(kDefaults.find("Accept: "));

// Caller lines go first and the defaults follow. A default is dropped when the caller sends its
// key: User-Agent matches in any letter case, while Content-Type must match exactly. Dropping the
// default Accept leaves User-Agent in its place. Cookies go last as one Cookie line, and an empty
// string sends none. A caller's own Cookie line suppresses the cookies argument entirely, so "a=1"
// is never sent.
INSTANTIATE_TEST_SUITE_P(
    PageClient, PageClientHeaderBlockTest,
    testing::Values(
        HeaderBlockCase{"ExtraLinesComeFirst",
                        "X-One: 1\r\nX-Two: 2",
                        {},
                        "X-One: 1\r\nX-Two: 2\r\n" + kDefaults},
        HeaderBlockCase{"EmptyExtraHeaders", "", {}, kDefaults},
        HeaderBlockCase{"UserAgentKeyIgnoresLetterCase",
                        "user-agent: Probe/1",
                        {},
                        "user-agent: Probe/1\r\n" + kDefaultsWithoutUserAgent},
        HeaderBlockCase{"ContentTypeKeyIsExact",
                        "content-type: text/plain",
                        {},
                        "content-type: text/plain\r\n" + kDefaults},
        HeaderBlockCase{"CookiesGoLast", {}, "a=1; b=2", kDefaults + "Cookie: a=1; b=2\r\n"},
        HeaderBlockCase{"EmptyCookiesSendNoLine", {}, "", kDefaults},
        HeaderBlockCase{"CallersCookieLineWins", "Cookie: z=9", "a=1",
                        "Cookie: z=9\r\n" + kDefaults},
        HeaderBlockCase{"HeaderWithoutValueIsSent", "X-Empty:", {}, "X-Empty:\r\n" + kDefaults},
        HeaderBlockCase{"CodePage936ValueGoesUnchanged",
                        "X-Title: \xD6\xD0",
                        {},
                        "X-Title: \xD6\xD0\r\n" + kDefaults},
        HeaderBlockCase{"CallersAcceptReplacesDefault",
                        "Accept: */*",
                        {},
                        "Accept: */*\r\nUser-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT "
                        "6.1; WOW64; Trident/5.0)\r\n" +
                            kDefaults.substr(kDefaults.find("Accept-Encoding: "))}),
    [](const auto& test) { return test.param.name; });

// One credentials case. authorization is the whole Authorization line expected, or empty when no
// such line may appear.
struct CredentialsCase {
    const char* name;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::string authorization;  // the line sent, or empty for none
};

class PageClientCredentialsTest : public PageClientTest,
                                  public testing::WithParamInterface<CredentialsCase> {};

TEST_P(PageClientCredentialsTest, SendsBasicCredentialsOnlyWhenBothGiven) {
    const CredentialsCase& c = GetParam();
    serve(Reply::ok("ok"));
    PageRequest request = requestFor("/c");
    request.serverUser = c.user;
    request.serverPassword = c.password;

    fetch(request);
    EXPECT_TRUE(response_.ok());
    const std::string sent = onlyRequest();
    const std::size_t at = sent.find("Authorization: ");
    // For the negative cases, any Authorization line is a failure. For the positive case, the
    // exact line, including its encoding, must be present.
    if (c.authorization.empty()) {
        EXPECT_EQ(at, std::string::npos) << sent;
    } else {
        EXPECT_NE(sent.find(c.authorization), std::string::npos) << sent;
    }
}

// The Basic line appears only when both the user and a non-empty password are given. An empty
// password counts as absent, just like a missing one.
INSTANTIATE_TEST_SUITE_P(PageClient, PageClientCredentialsTest,
                         testing::Values(CredentialsCase{"Both", "user", "pass",
                                                         "Authorization: Basic dXNlcjpwYXNz\r\n"},
                                         CredentialsCase{"UserOnly", "user", {}, ""},
                                         CredentialsCase{"PasswordOnly", {}, "pass", ""},
                                         CredentialsCase{"EmptyPassword", "user", "", ""},
                                         CredentialsCase{"Neither", {}, {}, ""}),
                         [](const auto& test) { return test.param.name; });

TEST_F(PageClientTest, UserInfoInTheUrlIsNotSent) {
    serve(Reply::ok("ok"));
    PageRequest request = requestFor("/u");
    request.url.insert(request.url.find("127.0.0.1"), "name:secret@");

    EXPECT_EQ(fetch(request), "ok");
    // The exact match shows that user info in the URL produces no Authorization line and never
    // reaches the request line.
    EXPECT_EQ(onlyRequest(),
              "GET /u HTTP/1.1\r\n" + hostLine() + std::string(kDefaultHeaderLines) + "\r\n");
}

TEST_F(PageClientTest, GivenCredentialsWinOverUserInfo) {
    serve(Reply::ok("ok"));
    PageRequest request = requestFor("/u");
    request.url.insert(request.url.find("127.0.0.1"), "name:secret@");
    request.serverUser = "user";
    request.serverPassword = "pass";

    fetch(request);
    // The expected line is the one for "user" and "pass", the same line the credentials case
    // "Both" expects, not one built from the URL's user info.
    EXPECT_NE(onlyRequest().find("\r\nAuthorization: Basic dXNlcjpwYXNz\r\n"), std::string::npos)
        << onlyRequest();
}

TEST_F(PageClientTest, ProxyGetsTheWholeAddressAndItsCredentials) {
    serve(Reply::ok("via proxy"));
    PageRequest request;
    // The target names a port from unusedPort, so the page is expected to come back only through
    // the server acting as proxy.
    const std::string target =
        "http://127.0.0.1:" + std::to_string(loopback::HttpTestServer::unusedPort()) + "/x?y=1";
    request.url = target;
    request.timeoutSeconds = 5;
    request.proxyAddress = "127.0.0.1:" + std::to_string(server_->port());
    request.proxyUser = "pu";
    request.proxyPassword = "pp";

    EXPECT_EQ(fetch(request), "via proxy");
    const std::string sent = onlyRequest();
    // Through a proxy, the request line carries the whole target address, scheme, host, port, path
    // and query, not just the path.
    EXPECT_TRUE(sent.starts_with("GET " + target + " HTTP/1.1\r\n")) << sent;
    // The proxy credentials go in a Proxy-Authorization Basic line, kept apart from the server
    // credentials.
    EXPECT_NE(sent.find("Proxy-Authorization: Basic cHU6cHA=\r\n"), std::string::npos) << sent;
}

TEST_F(PageClientTest, EnvironmentProxyIsIgnored) {
    serve(Reply::ok("direct"));
    ::setenv("http_proxy", "http://127.0.0.1:1", 1);
    // The variable is set only around this fetch. Had the client used it, the request would have
    // gone to the address it names and not to the server, so the page would not read "direct".
    const std::string page = fetch(requestFor("/direct"));
    ::unsetenv("http_proxy");
    EXPECT_EQ(page, "direct");
}

struct TargetCase {
    const char* name;
    // requestFor puts pathAndQuery directly after the port, so an empty string or one starting
    // with "?" yields a URL with no path.
    std::string pathAndQuery;  // after "http://127.0.0.1:<port>"
    std::string requestTarget;
};

class PageClientTargetTest : public PageClientTest,
                             public testing::WithParamInterface<TargetCase> {};

TEST_P(PageClientTargetTest, RequestsTheObject) {
    serve(Reply::ok("ok"));
    PageRequest request = requestFor(GetParam().pathAndQuery);
    fetch(request);
    EXPECT_TRUE(response_.ok());
    // Only the start of the request, the request line, is checked here.
    EXPECT_TRUE(onlyRequest().starts_with("GET " + GetParam().requestTarget + " HTTP/1.1\r\n"))
        << onlyRequest();
}

// An empty path becomes "/", and a query alone gets "/" put before it. The fragment is cut off,
// and existing escapes such as %41 are kept as they are. A space becomes %20, and code page 936
// bytes in the path and query go out as percent-escaped UTF-8.
INSTANTIATE_TEST_SUITE_P(PageClient, PageClientTargetTest,
                         testing::Values(TargetCase{"NoPath", "", "/"},
                                         TargetCase{"QueryWithoutPathIsKept", "?pn=2", "/?pn=2"},
                                         TargetCase{"PathAndQuery", "/face/a.aspx?pn=2&x=%41",
                                                    "/face/a.aspx?pn=2&x=%41"},
                                         TargetCase{"FragmentIsNotSent", "/a?b=1#part", "/a?b=1"},
                                         TargetCase{"CodePage936GoesAsUtf8Escapes",
                                                    "/\xD6\xD0?t=\xCE\xC4",
                                                    "/%E4%B8%AD?t=%E6%96%87"},
                                         TargetCase{"SpaceIsEscaped", "/a b", "/a%20b"}),
                         [](const auto& test) { return test.param.name; });

// seconds is the time-out given to pageTimeouts. each is the connect and idle limit that must come
// out.
struct TimeoutCase {
    const char* name;
    std::optional<std::int32_t> seconds;
    std::chrono::seconds each;
};

class PageTimeoutsTest : public testing::TestWithParam<TimeoutCase> {};

TEST_P(PageTimeoutsTest, EachPhaseGetsTheTimeoutAndTheExchangeFourTimesIt) {
    // pageTimeouts gives connect and idle equal to the seconds, and total four times that: 5 gives
    // 5, 5 and 20. Absent, zero and negative values all fall back to 30 each, with 120 in total.
    const Timeouts timeouts = pageTimeouts(GetParam().seconds);
    EXPECT_EQ(timeouts.connect, GetParam().each);
    EXPECT_EQ(timeouts.idle, GetParam().each);
    EXPECT_EQ(timeouts.total, 4 * GetParam().each);
}

INSTANTIATE_TEST_SUITE_P(PageClient, PageTimeoutsTest,
                         testing::Values(TimeoutCase{"Absent", {}, std::chrono::seconds(30)},
                                         TimeoutCase{"Zero", 0, std::chrono::seconds(30)},
                                         TimeoutCase{"Negative", -5, std::chrono::seconds(30)},
                                         TimeoutCase{"Given", 5, std::chrono::seconds(5)}),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace moxilo::net
