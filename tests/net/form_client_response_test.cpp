// What the form client makes of the response: body, headers, cookies, redirects and
// the failures that give the empty body.

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "form_client_fixture.h"
#include "moxilo/loopback/socket.h"

namespace moxilo::net {
namespace {

using std::chrono::seconds;

// Far below the form client's own limits, far above what a loopback exchange takes.
constexpr Timeouts kShortTimeouts{.connect = seconds(5), .idle = seconds(1), .total = seconds(20)};

// A 404 still hands back its body. The headers include the Content-Length line that withStatus
// adds (7 bytes) and the head's closing blank line.
TEST_F(FormClientTest, HandsBackBodyAndRawHeaders) {
    // Built with an explicit length of 7 so the NUL stays in the body; the body must come back
    // byte for byte.
    const std::string body("\x89PNG\0\r\n", 7);
    serve(Reply::withStatus("HTTP/1.1 404 Not Found", "X-A: 1\r\n", body));
    const Response result = submit(postTo(server_->url("/p"), "a=1"));
    EXPECT_EQ(result.body, body);
    EXPECT_EQ(result.headers, "HTTP/1.1 404 Not Found\r\nX-A: 1\r\nContent-Length: 7\r\n\r\n");
    // With no Set-Cookie line, returnedCookies is empty, and mergedCookies stays absent because
    // the caller gave no cookies.
    EXPECT_EQ(result.returnedCookies, "");
    EXPECT_FALSE(result.mergedCookies);
}

// The Set-Cookie key matches in any letter case. Values are joined with "; " and everything after
// a value's first ';' is dropped, so "a=1; path=/" contributes a=1.
TEST_F(FormClientTest, SetCookieInAnyLetterCaseIsCollected) {
    serve(Reply::ok("ok", "set-cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n"));
    const Response result = submit(postTo(server_->url("/c"), "a=1"));
    EXPECT_EQ(result.returnedCookies, "a=1; b=2");
    EXPECT_NE(result.headers.find("\r\nSet-Cookie: a=1; path=/\r\n"), std::string::npos)
        << result.headers;
    // The reported headers spell the key "Set-Cookie" even though the server sent it in lower
    // case.
    EXPECT_EQ(result.headers.find("set-cookie"), std::string::npos);
}

// A 20 000-byte header line comes before the Set-Cookie line, and both still arrive whole and the
// cookie is still collected.
TEST_F(FormClientTest, HeadersOfAnyLengthAreKeptWhole) {
    const std::string padding(20'000, 'p');
    serve(Reply::ok("ok", "X-Padding: " + padding + "\r\nSet-Cookie: late=1; path=/\r\n"));
    const Response result = submit(postTo(server_->url("/long"), "a=1"));
    EXPECT_NE(result.headers.find(padding + "\r\nSet-Cookie: late=1; path=/\r\n"),
              std::string::npos);
    EXPECT_EQ(result.returnedCookies, "late=1");
}

// cookies are the caller's given cookies; the last two fields are the expected results.
struct CookieCase {
    const char* name;
    std::optional<std::string> cookies;
    std::string setCookieLines;
    std::string returnedCookies;
    std::optional<std::string> mergedCookies;
};

class FormClientCookieTest : public FormClientTest,
                             public testing::WithParamInterface<CookieCase> {};

TEST_P(FormClientCookieTest, MergesReturnedCookiesIntoGivenOnes) {
    const CookieCase& c = GetParam();
    serve(Reply::ok("ok", c.setCookieLines));
    FormRequest request = postTo(server_->url("/c"), "a=1");
    request.cookies = c.cookies;

    const Response result = submit(request);
    EXPECT_EQ(result.returnedCookies, c.returnedCookies);
    EXPECT_EQ(result.mergedCookies, c.mergedCookies);
}

// Returned cookies come first, then each given cookie whose name was not returned; a returned
// value of "deleted" removes that name. Blanks around '=' are stripped only when merging, as
// AbsentMergesNothing keeps "s = 1". Of duplicate given names, the first is kept.
INSTANTIATE_TEST_SUITE_P(
    FormClient, FormClientCookieTest,
    testing::Values(CookieCase{"AbsentMergesNothing", {}, "Set-Cookie: s = 1\r\n", "s = 1", {}},
                    CookieCase{"GivenEmptyReceivesResponseCookies", "",
                               "Set-Cookie: s=1; path=/\r\n", "s=1", "s=1"},
                    CookieCase{"NewValueReplacesOld", "a=1; b=2", "Set-Cookie: b=3\r\n", "b=3",
                               "b=3; a=1"},
                    CookieCase{"DeletedCookieIsDropped", "a=1; b=2",
                               "Set-Cookie: a=deleted; path=/\r\n", "a=deleted", "b=2"},
                    CookieCase{"ReturnedCookiesLoseTheirBlanks", "x=1", "Set-Cookie: y = 2\r\n",
                               "y=2", "y=2; x=1"},
                    CookieCase{"NoResponseCookiesKeepGivenOnes", "a=1;a=5", "", "", "a=1"}),
    [](const auto& test) { return test.param.name; });

// POST /start redirects to /next and sets the cookie k=1 on the way.
Reply redirectSettingACookie(const std::string& request) {
    // The answer is chosen by request line: the first POST to /start gets the 302 with the cookie,
    // and anything else, such as the follow-up to /next, gets "next".
    return request.starts_with("POST /start ")
               ? Reply::withStatus("HTTP/1.1 302 Found",
                                   "Location: /next\r\nSet-Cookie: k=1; path=/\r\n", "")
               : Reply::ok("next");
}

// redirectCarriesCookie says whether the follow-up request should carry k=1.
struct CookieKeepingCase {
    const char* name;
    std::optional<std::string> cookies;
    bool redirectCarriesCookie;
};

class FormClientCookieKeepingTest : public FormClientTest,
                                    public testing::WithParamInterface<CookieKeepingCase> {};

// A cookie that a redirect sets goes with the next request only when the caller keeps
// no cookies of its own.
TEST_P(FormClientCookieKeepingTest, KeepsRedirectCookiesOnlyWithoutGivenCookies) {
    // Passing the function makes the server answer each request by its own request text.
    serve(redirectSettingACookie);
    FormRequest request = postTo(server_->url("/start"), "a=1");
    request.cookies = GetParam().cookies;

    EXPECT_EQ(submit(request).body, "next");
    const std::vector<std::string> requests = server_->requests();
    ASSERT_EQ(requests.size(), 2U);
    // With cookies absent, the follow-up carries k=1. With cookies given, even as an empty string,
    // it does not.
    EXPECT_EQ(requests[1].find("\r\nCookie: k=1\r\n") != std::string::npos,
              GetParam().redirectCarriesCookie)
        << requests[1];
}

INSTANTIATE_TEST_SUITE_P(FormClient, FormClientCookieKeepingTest,
                         testing::Values(CookieKeepingCase{"CookiesAbsent", {}, true},
                                         CookieKeepingCase{"CookiesGivenEmpty", "", false}),
                         [](const auto& test) { return test.param.name; });

// The redirect's cookie is appended to the caller's own Cookie line in place ("z=9; k=1"). That
// line keeps its position before X-After, and find equal to rfind proves there is only one Cookie
// line.
TEST_F(FormClientTest, RedirectCookiesJoinTheCallersCookieLine) {
    serve(redirectSettingACookie);
    FormRequest request = postTo(server_->url("/start"), "a=1");
    request.extraHeaders = "Cookie: z=9\r\nX-After: 1";

    EXPECT_EQ(submit(request).body, "next");
    const std::vector<std::string> requests = server_->requests();
    ASSERT_EQ(requests.size(), 2U);
    // The follow-up is a GET even though the first request was a POST. The caller's lines sit
    // right after the agent line; only this prefix is checked.
    EXPECT_TRUE(requests[1].starts_with("GET /next HTTP/1.1\r\n" + hostLine() +
                                        "User-Agent: Mozilla/4.0 (compatible; MSIE 9.0; "
                                        "Windows NT 6.1)\r\nCookie: z=9; k=1\r\nX-After: 1\r\n"))
        << requests[1];
    EXPECT_EQ(requests[1].find("Cookie:"), requests[1].rfind("Cookie:")) << requests[1];
}

TEST_F(FormClientTest, FollowsRedirects) {
    // Captures this so the handler can reach server_ and give an absolute Location.
    serve([this](const std::string& request) {
        return request.starts_with("POST /start ")
                   ? Reply::withStatus("HTTP/1.1 302 Found",
                                       "Location: " + server_->url("/final") + "\r\n", "moved")
                   : Reply::ok("final", "X-Final: 1\r\n");
    });
    const Response result = submit(postTo(server_->url("/start"), "a=1"));
    EXPECT_EQ(result.body, "final");
    // The headers are those of the final response, not of the 302.
    EXPECT_TRUE(result.headers.starts_with("HTTP/1.1 200 OK\r\nX-Final: 1\r\n")) << result.headers;
    EXPECT_EQ(server_->requests().size(), 2U);
}

TEST_F(FormClientTest, NoRedirectFlagHandsBackTheRedirect) {
    serve(Reply::withStatus("HTTP/1.1 302 Found", "Location: /final\r\n", "moved"));
    FormRequest request = postTo(server_->url("/start"), "a=1");
    request.noRedirect = true;

    const Response result = submit(request);
    EXPECT_EQ(result.body, "moved");
    EXPECT_TRUE(result.headers.starts_with("HTTP/1.1 302 Found\r\nLocation: /final\r\n"));
    EXPECT_EQ(server_->requests().size(), 1U);
}

// The client follows kMaxRedirects redirects, so the server sees kMaxRedirects + 1 requests, and
// then the body comes back empty.
TEST_F(FormClientTest, RedirectLoopEndsAfterTenRedirects) {
    serve(Reply::withStatus("HTTP/1.1 302 Found", "Location: /again\r\n", "moved"));
    EXPECT_EQ(submit(postTo(server_->url("/again"), "a=1")).body, "");
    EXPECT_EQ(server_->requests().size(), static_cast<std::size_t>(kMaxRedirects) + 1);
}

// A Location outside http and https is never requested, so the server sees only the first request
// and the body is empty.
TEST_F(FormClientTest, RedirectToAnotherSchemeIsNotFollowed) {
    serve(Reply::withStatus("HTTP/1.1 302 Found", "Location: file:///etc/passwd\r\n", "moved"));
    EXPECT_EQ(submit(postTo(server_->url("/start"), "a=1")).body, "");
    EXPECT_EQ(server_->requests().size(), 1U);
}

// The redirect target listens on a bare socket: the first byte the client sends there
// opens a TLS handshake (0x16) when it follows the redirect to https.
TEST_F(FormClientTest, FollowsRedirectFromHttpToHttps) {
    // The listener is a bare socket, not an HTTP server; its port goes into the https Location.
    const loopback::Socket listener = loopback::listenOnLoopback();
    const std::string secure =
        "https://127.0.0.1:" + std::to_string(loopback::localPort(listener)) + "/secure";
    serve(Reply::withStatus("HTTP/1.1 302 Found", "Location: " + secure + "\r\n", "moved"));
    int firstByte = -1;
    // The thread accepts one connection and records the first byte it receives. Each wait is
    // bounded at 10 s and the pipe is never signalled, so the thread ends even if the client never
    // connects.
    std::thread tlsPeer([&listener, &firstByte] {
        const loopback::WakePipe never;
        if (loopback::waitFor(listener, never, std::chrono::seconds(10)) !=
            loopback::WaitResult::ready) {
            return;
        }
        const loopback::Socket connection(::accept(listener.get(), nullptr, nullptr));
        unsigned char byte = 0;
        if (loopback::waitFor(connection, never, std::chrono::seconds(10)) ==
                loopback::WaitResult::ready &&
            ::recv(connection.get(), &byte, 1, 0) == 1) {
            firstByte = byte;
        }
    });
    FormRequest request = postTo(server_->url("/start"), "a=1");
    // Short timeouts let the client give up on the unanswered handshake quickly.
    request.timeouts = kShortTimeouts;

    EXPECT_EQ(submit(request).body, "");  // the bare socket never answers the handshake
    // The join comes before reading firstByte, which the thread writes.
    tlsPeer.join();
    EXPECT_EQ(firstByte, 0x16);
}

// A refused connection has to fail fast, with both body and headers empty.
TEST_F(FormClientTest, NobodyListeningGivesEmptyBodyFast) {
    const auto start = std::chrono::steady_clock::now();
    const Response result = submit(postTo(unusedAddress("/x"), "a=1"));
    EXPECT_EQ(result.body, "");
    EXPECT_EQ(result.headers, "");
    // Far below the 30 s connect limit: a refused connection is not waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(10));
}

struct FailureCase {
    const char* name;
    Reply reply;
};

class FormClientFailureTest : public FormClientTest,
                              public testing::WithParamInterface<FailureCase> {};

// Every reply in the cases below must end in the empty body and a result that is not ok.
TEST_P(FormClientFailureTest, GivesTheEmptyBody) {
    serve(GetParam().reply);
    FormRequest request = postTo(server_->url("/f"), "a=1");
    // The short idle limit ends the stall cases in about a second instead of at the client's own
    // limit.
    request.timeouts = kShortTimeouts;

    const Response result = submit(request);
    EXPECT_EQ(result.body, "");
    EXPECT_FALSE(result.ok());
}

INSTANTIATE_TEST_SUITE_P(
    FormClient, FormClientFailureTest,
    testing::Values(FailureCase{"BodyCut", bodyCutAfter(10, 100, Reply::Ending::close)},
                    FailureCase{"ResetInBody", bodyCutAfter(10, 100, Reply::Ending::reset)},
                    FailureCase{"SilentServer", silentReply()},
                    FailureCase{"StallInBody", bodyCutAfter(10, 100, Reply::Ending::stall)},
                    // one byte more than the limit, with no length announced
                    FailureCase{"BodyAboveLimit", unannouncedBody(kMaxBodyBytes + 1)}),
    [](const auto& test) { return test.param.name; });

// Exactly kMaxBodyBytes is accepted. Together with BodyAboveLimit, this shows the limit includes
// its own value.
TEST_F(FormClientTest, BodyAtTheLimitIsAccepted) {
    serve(unannouncedBody(kMaxBodyBytes));
    EXPECT_EQ(submit(postTo(server_->url("/big"), "a=1")).body.size(), kMaxBodyBytes);
}

// The stopper requests a stop after 200 ms. The jthread joins when it leaves scope, so stop
// outlives its use.
TEST_F(FormClientTest, StopFromAnotherThreadEndsTheWait) {
    serve(silentReply());
    std::stop_source stop;
    std::jthread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    // The overload that takes a stop token; the default submit helper passes none.
    const Response result = submitForm(postTo(server_->url("/slow"), "a=1"), stop.get_token());
    EXPECT_EQ(result.body, "");
    // The server stays silent for a minute and the idle limit is as long.
    EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(20));
}

// An ftp address fails as badUrl before any connection, so no headers are sent and the server
// records no request.
TEST_F(FormClientTest, AddressThatCannotBeTakenApartSendsNothing) {
    serve(Reply::ok("never"));
    const Response result =
        submit(postTo("ftp://127.0.0.1:" + std::to_string(server_->port()) + "/x", "a=1"));
    EXPECT_EQ(result.body, "");
    EXPECT_EQ(result.error, FetchError::badUrl);
    EXPECT_FALSE(result.sentHeaders);
    EXPECT_TRUE(server_->requests().empty());
}

}  // namespace
}  // namespace moxilo::net
