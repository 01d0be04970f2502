// What the page client takes out of a response: status, headers, cookies, redirects, body.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_client_fixture.h"

namespace moxilo::net {
namespace {

// With noRedirect set, the 302 comes back as the final response: its body, its status and its
// Location value. The header block keeps the lowercase "location" key as sent and ends with the
// blank line.
TEST_F(PageClientTest, RedirectHandedBackWhenNotFollowed) {
    serve(Reply::withStatus("HTTP/1.1 302 Found", "location: /x\r\n", "moved"));
    PageRequest request = requestFor("/old");
    request.noRedirect = true;

    EXPECT_EQ(fetch(request), "moved");
    EXPECT_EQ(response_.status, "302 Found");
    EXPECT_EQ(response_.location, "/x");
    EXPECT_EQ(response_.headers, "HTTP/1.1 302 Found\r\nlocation: /x\r\nContent-Length: 5\r\n\r\n");
}

TEST_F(PageClientTest, SetCookieLinesInAnyLetterCase) {
    // Set-Cookie keys are matched in any letter case. returnedCookies keeps only the name=value
    // parts, dropping attributes such as path, and the handed-out header block rewrites each key
    // as "Set-Cookie".
    serve(Reply::ok("c", "set-cookie: a=1; path=/\r\nSET-COOKIE: b=2\r\n"));

    fetch(requestFor("/cookies"));
    EXPECT_EQ(response_.returnedCookies, "a=1; b=2");
    EXPECT_EQ(response_.headers,
              "HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n"
              "Content-Length: 1\r\n\r\n");
    EXPECT_FALSE(response_.mergedCookies) << "no cookies given, no merge";
}

TEST_F(PageClientTest, NoSetCookieGivesEmptyReturnedCookies) {
    serve(Reply::ok("c"));
    fetch(requestFor("/plain"));
    EXPECT_EQ(response_.returnedCookies, "");
}

TEST_F(PageClientTest, GivenCookiesAreMergedWithTheReturnedOnes) {
    // The merge starts from the given cookies: a=1; b=2; c=4. The returned b=3 replaces b=2. The
    // returned a=deleted removes a altogether, and c=4 stays. That leaves "b=3; c=4" in the order
    // of the given string.
    serve(Reply::ok("c", "Set-Cookie: b=3; path=/\r\nSet-Cookie: a=deleted\r\n"));
    PageRequest request = requestFor("/merge");
    request.cookies = "a=1; b=2; c=4";

    fetch(request);
    ASSERT_TRUE(response_.mergedCookies);
    EXPECT_EQ(*response_.mergedCookies, "b=3; c=4");
    EXPECT_EQ(response_.returnedCookies, "b=3;a=deleted");
}

TEST_F(PageClientTest, NoLocationWhenTheResponseHasNone) {
    serve(Reply::ok("page"));
    fetch(requestFor("/"));
    EXPECT_FALSE(response_.location);
}

TEST_F(PageClientTest, FollowsRedirectsAndReportsTheFinalResponse) {
    // The handler answers /a with a 302 to /b, and any other request with the final page. The
    // server's request list shows whether the redirect was followed.
    serve([](const std::string& request) {
        if (request.starts_with("GET /a ")) {
            return Reply::withStatus("HTTP/1.1 302 Found", "Location: /b\r\nSet-Cookie: s=1\r\n",
                                     "first");
        }
        return Reply::ok("second", "X-Final: yes\r\n");
    });

    EXPECT_EQ(fetch(requestFor("/a")), "second");
    EXPECT_EQ(response_.status, "200 OK");
    EXPECT_EQ(response_.headers, "HTTP/1.1 200 OK\r\nX-Final: yes\r\nContent-Length: 6\r\n\r\n");
    // When redirects are followed, status, headers, body and location all describe the last
    // response. The 302's Set-Cookie line is not carried over without a cookies argument.
    EXPECT_FALSE(response_.location) << "the redirect's Location is not the final response's";
    ASSERT_EQ(server_->requests().size(), 2U);
    EXPECT_EQ(server_->requests()[1].find("Cookie:"), std::string::npos)
        << "without a cookies argument no cookie is kept across the redirect";
}

TEST_F(PageClientTest, CookiesSetByARedirectGoWithTheNextRequestWhenCookiesAreGiven) {
    serve([](const std::string& request) {
        if (request.starts_with("GET /a ")) {
            return Reply::withStatus("HTTP/1.1 302 Found", "Location: /b\r\nSet-Cookie: s=1\r\n",
                                     "");
        }
        return Reply::ok("second");
    });
    PageRequest request = requestFor("/a");
    // An empty string still counts as cookies given. That alone is enough to carry the redirect's
    // s=1 into the request for /b.
    request.cookies = "";

    EXPECT_EQ(fetch(request), "second");
    const std::vector<std::string> requests = server_->requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_NE(requests[1].find("Cookie: s=1\r\n"), std::string::npos) << requests[1];
}

struct RedirectCookieCase {
    const char* name;
    std::optional<std::string> extraHeaders;
    std::string cookies;
    // Each case's headerLines is the whole block sent with the redirected request, so the test
    // also checks where the one Cookie line lands.
    std::string headerLines;  // every line of the second request after the Host line
};

class PageClientRedirectCookieTest : public PageClientTest,
                                     public testing::WithParamInterface<RedirectCookieCase> {};

// libcurl's own cookie handling would put a line of its own before the block's.
TEST_P(PageClientRedirectCookieTest, SendsOneCookieLineInTheBlocksPlace) {
    const RedirectCookieCase& c = GetParam();
    serve([](const std::string& request) {
        if (request.starts_with("GET /a ")) {
            return Reply::withStatus("HTTP/1.1 302 Found",
                                     "Location: /b\r\nSet-Cookie: s=1; path=/\r\n", "");
        }
        return Reply::ok("second");
    });
    PageRequest request = requestFor("/a");
    request.extraHeaders = c.extraHeaders;
    request.cookies = c.cookies;

    EXPECT_EQ(fetch(request), "second");
    const std::vector<std::string> requests = server_->requests();
    ASSERT_EQ(requests.size(), 2U);
    EXPECT_EQ(requests[1], "GET /b HTTP/1.1\r\n" + hostLine() + c.headerLines + "\r\n");
}

const std::string kDefaultLines(kDefaultHeaderLines);

// Given cookies come first and the redirect's follow, joined by "; ". If a name is already given,
// as with s=0, the given value stays and s=1 is dropped. A caller's own cookie line, here with a
// lowercase key, takes the redirect's cookies but not the cookies argument a=1, and it keeps the
// caller's place ahead of the defaults.
INSTANTIATE_TEST_SUITE_P(
    PageClient, PageClientRedirectCookieTest,
    testing::Values(
        RedirectCookieCase{
            "GivenCookiesComeFirst", {}, "a=1; b=2", kDefaultLines + "Cookie: a=1; b=2; s=1\r\n"},
        RedirectCookieCase{"EmptyCookies", {}, "", kDefaultLines + "Cookie: s=1\r\n"},
        RedirectCookieCase{
            "GivenValueOfTheSameNameStays", {}, "s=0", kDefaultLines + "Cookie: s=0\r\n"},
        RedirectCookieCase{"CallersCookieLineTakesThem", "cookie: z=9", "a=1",
                           "cookie: z=9; s=1\r\n" + kDefaultLines}),
    [](const auto& test) { return test.param.name; });

// A 404 still hands out its page and status, and ok() stays true, because ok() does not judge the
// status code.
TEST_F(PageClientTest, ErrorStatusStillDeliversThePage) {
    serve(Reply::withStatus("HTTP/1.1 404 Not Found", "", "missing"));
    EXPECT_EQ(fetch(requestFor("/none")), "missing");
    EXPECT_EQ(response_.status, "404 Not Found");
    EXPECT_TRUE(response_.ok());
}

// An odd run of stray high bytes before the line end: each is one "?" of code page 936
// text, and the status stays on its line.
TEST_F(PageClientTest, StrayHighBytesEndNoHeaderLine) {
    serve(Reply::withStatus("HTTP/1.1 200 OK\xFF\xFF\xFF",
                            "X-Name: \xD6\xD0\x81\r\nX-Price: 5\x80\r\nLocation: /here\r\n",
                            "page"));
    PageRequest request = requestFor("/stray");
    request.noRedirect = true;
    EXPECT_EQ(fetch(request), "page");
    EXPECT_EQ(response_.status, "200 OK???");
    EXPECT_EQ(response_.location, "/here") << "the line after a euro sign is a line of its own";
    // The complete two-byte pair stays as it was, and only the lone byte left before CRLF becomes
    // "?".
    EXPECT_NE(response_.headers.find("X-Name: \xD6\xD0?\r\n"), std::string::npos);
}

TEST_F(PageClientTest, ZeroByteEndsThePageButNotTheBody) {
    // The body has 5 bytes with a zero in the middle. The page text stops at that zero, while
    // bodyBytes, filled only because keepBodyBytes is set, holds all 5 bytes.
    const std::string body("ab\0cd", 5);
    serve(Reply::ok(body));
    PageRequest request = requestFor("/nul");
    request.keepBodyBytes = true;

    EXPECT_EQ(fetch(request), "ab");
    ASSERT_TRUE(response_.bodyBytes);
    EXPECT_EQ(*response_.bodyBytes, body);
}

TEST_F(PageClientTest, ZeroByteFarIntoTheBodyEndsThePageThere) {
    // The cut comes at the first zero byte however far in it lies, here after 300,000 bytes. The
    // "tail" after it is dropped along with the zero.
    const std::string text(300'000, 'a');
    serve(Reply::ok(text + std::string("\0tail\0", 6)));
    EXPECT_EQ(fetch(requestFor("/late-nul")), text);
}

TEST_F(PageClientTest, BodyIsWrittenOnlyWhenAskedFor) {
    serve(Reply::ok("page"));
    EXPECT_EQ(fetch(requestFor("/")), "page");
    // Without keepBodyBytes, bodyBytes stays absent even though the page arrived.
    EXPECT_FALSE(response_.bodyBytes);
}

TEST_F(PageClientTest, HeadGivesHeadersWithoutPage) {
    Reply headOnly;
    // The reply has no body at all, although its Content-Length claims 50,000,000 bytes. A HEAD
    // must not wait for those bytes, and a client that did would not finish within the request's
    // time-out.
    headOnly.head = "HTTP/1.1 200 OK\r\nContent-Length: 50000000\r\n\r\n";
    serve(headOnly);
    PageRequest request = requestFor("/head");
    request.method = HttpMethod::head;

    EXPECT_EQ(fetch(request), "");
    EXPECT_TRUE(response_.ok());
    EXPECT_EQ(response_.status, "200 OK");
}

// One framing case. head is written exactly as given, and ending tells the server whether to close
// the connection after body. page is the expected text, and headers is the expected header block.
struct FramingCase {
    const char* name;
    std::string head;  // sent exactly as given
    std::string body;
    Reply::Ending ending;
    std::string page;
    std::string headers;  // as handed out
};

class PageClientFramingTest : public PageClientTest,
                              public testing::WithParamInterface<FramingCase> {};

TEST_P(PageClientFramingTest, DeliversPageAndFinalHeaderBlock) {
    const FramingCase& c = GetParam();
    Reply reply;
    reply.head = c.head;
    reply.body = c.body;
    reply.ending = c.ending;
    serve(reply);

    EXPECT_EQ(fetch(requestFor("/framing")), c.page);
    EXPECT_TRUE(response_.ok());
    EXPECT_EQ(response_.headers, c.headers);
}

// Bare line feeds in the head come out as CRLF. An HTTP/1.0 body without a length runs until
// close. Chunks are joined ("chunk" + "ed!" gives "chunked!"), and the chunk trailer is kept out
// of the headers. An interim 100 response gives way to the final block that follows it.
INSTANTIATE_TEST_SUITE_P(
    PageClient, PageClientFramingTest,
    testing::Values(
        FramingCase{"BareLineFeedsBecomeCrLf", "HTTP/1.1 200 OK\nContent-Length: 2\nX-A: 1\n\n",
                    "ok", Reply::Ending::keepOpen, "ok",
                    "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-A: 1\r\n\r\n"},
        FramingCase{"BodyUntilClose", "HTTP/1.0 200 OK\r\n\r\n", "until close",
                    Reply::Ending::close, "until close", "HTTP/1.0 200 OK\r\n\r\n"},
        FramingCase{"ChunkedTrailerIsNoHeader",
                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
                    "5\r\nchunk\r\n3\r\ned!\r\n0\r\nX-Trailer: t\r\n\r\n", Reply::Ending::keepOpen,
                    "chunked!", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"},
        FramingCase{"InterimResponseIsReplaced",
                    "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n",
                    "done", Reply::Ending::keepOpen, "done",
                    "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n"}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace moxilo::net
