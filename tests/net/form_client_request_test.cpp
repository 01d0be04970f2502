// What the form client puts on the wire.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "form_client_fixture.h"
#include "moxilo/catalogue/make_form.h"
#include "moxilo/catalogue/site.h"
#include "moxilo/text/text_utils.h"

namespace moxilo::net {
namespace {

// The agent line the client adds when the caller's extra headers hold no User-Agent line. The
// header-block test leaves it out of the expected request whenever the block names its own agent.
constexpr std::string_view kAgentLine =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)\r\n";

// The default header block for `url`, lines joined by CR LF.
std::string defaultBlock(const std::string& url) {
    // The block ends without CR LF. Callers append either the Content-Length line or the head's
    // closing blank line, so the same string also equals Response::sentHeaders, which never
    // includes the request line, the Host line or the agent line.
    return "Accept: */*\r\nReferer: " + url +
           "\r\nAccept-Language: zh-cn\r\nContent-Type: application/x-www-form-urlencoded";
}

// Builds the whole wire image in order: request line, the fixture's Host line, agent line, default
// block (whose Referer is the target address itself), Content-Length, blank line, body.
TEST_F(FormClientTest, OnlyCallersPostGoesOutExactly) {
    serve(Reply::ok("<html>made</html>"));
    // The site's make address for id 123 resolves to /face/make.aspx?id=123 on the loopback
    // server, as the request line below expects.
    const std::string makeAddress = catalogue::Site(server_->url("")).makeAddress("123");
    const std::string formBody = catalogue::makeFormBody();
    // Pins the body length so the literal Content-Length: 6192 in the next assertion stays right.
    // A change to the form body fails here first instead of as an opaque wire mismatch.
    ASSERT_EQ(formBody.size(), 6192U);

    const Response result = submit(postTo(makeAddress, formBody));
    EXPECT_EQ(onlyRequest(), "POST /face/make.aspx?id=123 HTTP/1.1\r\n" + hostLine() +
                                 std::string(kAgentLine) + defaultBlock(makeAddress) +
                                 "\r\nContent-Length: 6192\r\n\r\n" + formBody);
    EXPECT_EQ(result.body, "<html>made</html>");
    // sentHeaders is only the header block the client built, not the lines it puts around it.
    EXPECT_EQ(result.sentHeaders, defaultBlock(makeAddress));
    EXPECT_EQ(result.sentBody, formBody);
}

// Both body and bodyBytes are offered in most cases, so each case shows which one, if either,
// reaches the wire.
struct MethodCase {
    const char* name;
    std::optional<std::int32_t> methodIndex;
    std::optional<std::string> body;
    std::optional<std::string> bodyBytes;
    std::string requestLine;
    std::optional<std::string> sentBody;  // with its Content-Length line; absent: neither
};

class FormClientMethodTest : public FormClientTest,
                             public testing::WithParamInterface<MethodCase> {};

TEST_P(FormClientMethodTest, SendsVerbAndBody) {
    const MethodCase& c = GetParam();
    serve(Reply::ok("done"));
    FormRequest request;
    request.url = server_->url("/m");
    // An absent index is treated as index 0, which the cases show maps to GET.
    request.method = methodForIndex(c.methodIndex.value_or(0));
    request.body = c.body;
    request.bodyBytes = c.bodyBytes;

    const Response result = submit(request);
    // A Content-Length line appears exactly when a body is sent, even an empty one.
    // PostWithoutBody expects Content-Length: 0, because its sentBody is the empty string, while
    // the GET and HEAD cases carry neither.
    const std::string contentLength =
        c.sentBody ? "\r\nContent-Length: " + std::to_string(c.sentBody->size()) : "";
    EXPECT_EQ(onlyRequest(), c.requestLine + hostLine() + std::string(kAgentLine) +
                                 defaultBlock(request.url) + contentLength + "\r\n\r\n" +
                                 c.sentBody.value_or(""));
    // Absent and empty compare equal here. The wire check above is what tells them apart.
    EXPECT_EQ(result.sentBody.value_or(""), c.sentBody.value_or(""));
}

// Index 1 is POST and 2 is HEAD; every other index shown, including 0, 7, -1 and INT32_MIN, gives
// GET. For POST, bodyBytes wins over body unless bodyBytes is empty, and its NUL survives because
// the string is built with an explicit length of 4. GET and HEAD drop both.
INSTANTIATE_TEST_SUITE_P(
    FormClient, FormClientMethodTest,
    testing::Values(
        MethodCase{"AbsentIsGetWithoutBody", {}, "a=1", {}, "GET /m HTTP/1.1\r\n", {}},
        MethodCase{"GetSendsNoBody", 0, "a=1", "b=2", "GET /m HTTP/1.1\r\n", {}},
        MethodCase{
            "PostSendsBody", 1, "a=1&t=\xD6\xD0", {}, "POST /m HTTP/1.1\r\n", "a=1&t=\xD6\xD0"},
        MethodCase{"PostPrefersBodyBytes", 1, "a=1", std::string("b\0=2", 4),
                   "POST /m HTTP/1.1\r\n", std::string("b\0=2", 4)},
        MethodCase{"PostWithEmptyBodyBytesSendsBody", 1, "a=1", "", "POST /m HTTP/1.1\r\n", "a=1"},
        MethodCase{"PostWithoutBody", 1, {}, {}, "POST /m HTTP/1.1\r\n", ""},
        MethodCase{"HeadSendsNoBody", 2, "a=1", {}, "HEAD /m HTTP/1.1\r\n", {}},
        MethodCase{"SevenIsGet", 7, "a=1", {}, "GET /m HTTP/1.1\r\n", {}},
        MethodCase{"MinusOneIsGet", -1, "a=1", {}, "GET /m HTTP/1.1\r\n", {}},
        MethodCase{"LowestIndexIsGet", INT32_MIN, {}, {}, "GET /m HTTP/1.1\r\n", {}}),
    [](const auto& test) { return test.param.name; });

// extraHeaders and cookies go into the request as given; block is the header block the client is
// expected to build from them.
struct HeaderBlockCase {
    const char* name;
    std::optional<std::string> extraHeaders;
    std::optional<std::string> cookies;
    std::string block;  // "<url>" stands for the request's address
};

class FormClientHeaderBlockTest : public FormClientTest,
                                  public testing::WithParamInterface<HeaderBlockCase> {};

TEST_P(FormClientHeaderBlockTest, CompletesTheBlockAndSendsItAsBuilt) {
    const HeaderBlockCase& c = GetParam();
    serve(Reply::ok("ok"));
    FormRequest request;
    request.url = server_->url("/h");
    request.extraHeaders = c.extraHeaders;
    request.cookies = c.cookies;

    const Response result = submit(request);
    // The server's port is only known at run time, so the placeholder is filled in here.
    const std::string block = text::replaceAll(c.block, "<url>", request.url);
    EXPECT_EQ(result.sentHeaders, block);
    // The agent check ignores letter case, unlike the Accept key, which must match exactly (see
    // AcceptKeyCountsLetterCase).
    const bool callersAgent = text::containsText(block, "User-Agent:", text::LetterCase::ignored);
    EXPECT_EQ(onlyRequest(), "GET /h HTTP/1.1\r\n" + hostLine() +
                                 (callersAgent ? "" : std::string(kAgentLine)) + block +
                                 "\r\n\r\n");
}

// The same text as defaultBlock, with a placeholder in place of the address.
const std::string kDefaults =
    "Accept: */*\r\nReferer: <url>\r\nAccept-Language: zh-cn\r\n"
    "Content-Type: application/x-www-form-urlencoded";
// find locates "Referer: " and substr keeps everything from there. This drops only the leading
// Accept line, e.g. leaving "Referer: <url>\r\nAccept-Language: …". It is used when the caller
// supplies its own Accept.
const std::string kDefaultsAfterAccept = kDefaults.substr(kDefaults.find("Referer: "));

// The caller's lines come first. After them comes each default whose key the caller did not give,
// in the order the cases show. Cookies add a Cookie line last, even after a caller's own Cookie
// line; empty cookies add nothing; non-ASCII bytes pass unchanged.
INSTANTIATE_TEST_SUITE_P(
    FormClient, FormClientHeaderBlockTest,
    testing::Values(
        HeaderBlockCase{"AbsentExtraHeaders", {}, {}, kDefaults},
        HeaderBlockCase{"EmptyExtraHeaders", "", {}, kDefaults},
        HeaderBlockCase{"ExtraLinesComeFirst",
                        "X-One: 1\r\nX-Two: 2",
                        {},
                        "X-One: 1\r\nX-Two: 2\r\n" + kDefaults},
        HeaderBlockCase{"AcceptWithAnotherValueGetsNoSecond",
                        "Accept: text/html",
                        {},
                        "Accept: text/html\r\n" + kDefaultsAfterAccept},
        HeaderBlockCase{"AcceptKeyCountsLetterCase",
                        "accept: text/html",
                        {},
                        "accept: text/html\r\n" + kDefaults},
        HeaderBlockCase{"RefererPresent",
                        "Referer: http://elsewhere/",
                        {},
                        "Referer: http://elsewhere/\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n"
                        "Content-Type: application/x-www-form-urlencoded"},
        HeaderBlockCase{
            "AllFourPresent",
            "Content-Type: text/plain\r\nAccept-Language: en\r\nReferer: r\r\nAccept: a",
            {},
            "Content-Type: text/plain\r\nAccept-Language: en\r\nReferer: r\r\nAccept: a"},
        HeaderBlockCase{"CallersAgentLineIsSent",
                        "User-Agent: Probe/1",
                        {},
                        "User-Agent: Probe/1\r\n" + kDefaults},
        HeaderBlockCase{"EmptyCookiesSendNoLine", {}, "", kDefaults},
        HeaderBlockCase{"CookiesGoLast", {}, "a=1; b=2", kDefaults + "\r\nCookie: a=1; b=2"},
        HeaderBlockCase{"CookiesFollowCallersCookieLine", "Cookie: z=9", "a=1",
                        "Cookie: z=9\r\n" + kDefaults + "\r\nCookie: a=1"},
        HeaderBlockCase{"CodePage936ValueGoesUnchanged",
                        "X-Title: \xD6\xD0",
                        {},
                        "X-Title: \xD6\xD0\r\n" + kDefaults}),
    [](const auto& test) { return test.param.name; });

// agent is the value expected on the CONNECT request's User-Agent line.
struct AgentCase {
    const char* name;
    std::optional<std::string> extraHeaders;
    std::string agent;
};

class FormClientAgentTest : public FormClientTest, public testing::WithParamInterface<AgentCase> {};

// The agent shows on its own in the CONNECT request that opens a tunnel through a
// proxy to an https address; the server stands in for the proxy and refuses.
TEST_P(FormClientAgentTest, TunnelThroughProxyCarriesTheAgent) {
    // The server plays the proxy and refuses the CONNECT with 403, so no tunnel opens and the body
    // stays empty.
    serve(Reply::withStatus("HTTP/1.1 403 Forbidden", "", "no"));
    // Nothing listens on this port. The target only has to appear in the CONNECT line.
    const std::string target =
        "127.0.0.1:" + std::to_string(loopback::HttpTestServer::unusedPort());
    FormRequest request;
    request.url = "https://" + target + "/x";
    request.extraHeaders = GetParam().extraHeaders;
    // The proxy is given as host:port without a scheme.
    request.proxyAddress = "127.0.0.1:" + std::to_string(server_->port());

    EXPECT_EQ(submit(request).body, "");
    const std::string sent = onlyRequest();
    EXPECT_TRUE(sent.starts_with("CONNECT " + target + " HTTP/1.1\r\n")) << sent;
    // The CR LF on both sides pins the exact value, so surrounding blanks must already be trimmed.
    EXPECT_NE(sent.find("\r\nUser-Agent: " + GetParam().agent + "\r\n"), std::string::npos) << sent;
}

// The agent is taken from the caller's User-Agent line wherever it sits and whatever the key's
// letter case. Blanks are trimmed ("  Probe/1 " gives "Probe/1"), a final line without CR LF still
// counts, and an empty value falls back to the default.
INSTANTIATE_TEST_SUITE_P(
    FormClient, FormClientAgentTest,
    testing::Values(
        AgentCase{"Default", {}, "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"},
        AgentCase{"FromAgentLine", "X-A: 1\r\nUser-Agent:  Probe/1 \r\nX-B: 2", "Probe/1"},
        AgentCase{"LoneAgentLine", "User-Agent: Probe/2", "Probe/2"},
        AgentCase{"LastLineWithoutLineEnd", "X-A: 1\r\nUser-Agent: Probe/3 ", "Probe/3"},
        AgentCase{"KeyInLowerCase", "user-agent: probe/4\r\nX-A: 1", "probe/4"},
        AgentCase{"EmptyAgentGivesDefault", "User-Agent: \r\nX-A: 1",
                  "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"}),
    [](const auto& test) { return test.param.name; });

// Through a plain-http proxy, the request line carries the absolute address with scheme, host,
// port and query, not just the path.
TEST_F(FormClientTest, HttpProxyGetsTheWholeAddress) {
    serve(Reply::ok("via proxy"));
    const std::string target = unusedAddress("/x?y=1");
    FormRequest request = postTo(target, "a=1");
    request.proxyAddress = "127.0.0.1:" + std::to_string(server_->port());

    EXPECT_EQ(submit(request).body, "via proxy");
    EXPECT_TRUE(onlyRequest().starts_with("POST " + target + " HTTP/1.1\r\n")) << onlyRequest();
}

// requestTarget is the exact target expected on the request line.
struct TargetCase {
    const char* name;
    std::string pathAndQuery;  // after "http://127.0.0.1:<port>"
    std::string requestTarget;
};

class FormClientTargetTest : public FormClientTest,
                             public testing::WithParamInterface<TargetCase> {};

TEST_P(FormClientTargetTest, RequestsThePathAsItsOwnBytes) {
    serve(Reply::ok("ok"));
    EXPECT_EQ(submit(postTo(server_->url(GetParam().pathAndQuery), "a=1")).body, "ok");
    EXPECT_TRUE(onlyRequest().starts_with("POST " + GetParam().requestTarget + " HTTP/1.1\r\n"))
        << onlyRequest();
}

// Bytes above 0x7F and spaces become percent escapes in upper-case hex, while an existing escape
// such as %41 passes through untouched rather than being escaped again.
INSTANTIATE_TEST_SUITE_P(FormClient, FormClientTargetTest,
                         testing::Values(TargetCase{"CodePage936PathKeepsItsBytes", "/\xD6\xD0",
                                                    "/%D6%D0"},
                                         TargetCase{"CodePage936QueryKeepsItsBytes",
                                                    "/m?t=\xCE\xC4&x=%41", "/m?t=%CE%C4&x=%41"},
                                         TargetCase{"SpaceIsEscaped", "/a b", "/a%20b"}),
                         [](const auto& test) { return test.param.name; });

// Each case carries one value the client must refuse to send.
struct UnsendableCase {
    const char* name;
    std::optional<std::string> extraHeaders;
    std::optional<std::string> cookies;
};

class FormClientUnsendableTest : public FormClientTest,
                                 public testing::WithParamInterface<UnsendableCase> {};

TEST_P(FormClientUnsendableTest, SendsNothing) {
    serve(Reply::ok("never"));
    FormRequest request = postTo(server_->url("/h"), "a=1");
    request.extraHeaders = GetParam().extraHeaders;
    request.cookies = GetParam().cookies;

    // Rejection comes before any connection. There is no body, no sentHeaders, no merged cookies,
    // and the server records no request.
    const Response result = submit(request);
    EXPECT_EQ(result.body, "");
    EXPECT_EQ(result.error, FetchError::headersRejected);
    EXPECT_FALSE(result.sentHeaders);
    EXPECT_FALSE(result.mergedCookies);
    EXPECT_TRUE(server_->requests().empty());
}

// CR LF, a lone LF, a lone CR or a NUL in the cookie value each rejects the whole request.
INSTANTIATE_TEST_SUITE_P(FormClient, FormClientUnsendableTest,
                         testing::Values(
                             // The caller's final CR LF would end the head early.
                             UnsendableCase{"EmptyLineInExtraHeaders", "X-A: 1\r\n", {}},
                             UnsendableCase{"LineBreakInCookies", {}, "a=1\r\nX-Injected: 1"},
                             UnsendableCase{"LineFeedInCookies", {}, "a=1\nX-Injected: 1"},
                             UnsendableCase{"CarriageReturnInCookies", {}, "a=1\rX-Injected: 1"},
                             UnsendableCase{"NulInCookies", {}, std::string("a=1\0b", 5)}),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace moxilo::net
