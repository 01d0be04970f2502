// The whole-resource download against a loopback server.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "form_client_fixture.h"
#include "moxilo/net/resource_download.h"

namespace moxilo::net {
namespace {

using std::chrono::seconds;

// The idle limit of one second ends the stalled-body cases within about a second of silence, where
// the program's own limits would wait a minute; connect and total bound the other failing cases.
constexpr Timeouts kShortTimeouts{.connect = seconds(5), .idle = seconds(1), .total = seconds(20)};

// Each test gets a fresh downloader with the short limits, while the loopback server and the
// helpers serve, onlyRequest and hostLine come from FormClientTest.
class ResourceDownloadTest : public FormClientTest {
protected:
    // One downloader serves every download in a test, so reuse of a kept-alive connection shows in
    // the server's count of accepted connections.
    ResourceDownloader downloader_{kShortTimeouts};
};

// The whole request is compared byte for byte: an HTTP/1.0 request line, the fixture's Host line,
// a fixed User-Agent and Accept, and Keep-Alive so the connection can serve the next download.
TEST_F(ResourceDownloadTest, SendsHttp10GetWithAgentAndAccept) {
    serve(Reply::ok("jpeg"));
    const Response download =
        downloader_.download(server_->url("/face/store/face/0000000123/make.jpg"));
    EXPECT_EQ(onlyRequest(),
              "GET /face/store/face/0000000123/make.jpg HTTP/1.0\r\n" + hostLine() +
                  "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n"
                  "Accept: */*\r\nConnection: Keep-Alive\r\n\r\n");
    EXPECT_EQ(download.body, "jpeg");
    EXPECT_TRUE(download.ok());
}

// One row of the body table: name becomes the test-name suffix, body is what download must return,
// and complete is the expected ok().
struct BodyCase {
    const char* name;
    Reply reply;
    std::string body;
    bool complete;
};

// A reply with no announced length, whose body ends only when the server closes the connection; a
// whole body delivered this way still counts as complete.
Reply closeDelimited(std::string body) {
    Reply reply;
    reply.head = "HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n\r\n";
    reply.body = std::move(body);
    reply.ending = Reply::Ending::close;
    return reply;
}

class ResourceDownloadBodyTest : public ResourceDownloadTest,
                                 public testing::WithParamInterface<BodyCase> {};

// The status line does not decide the outcome: 404 and 500 pages come back as bodies with ok()
// true, while a body cut short still returns the bytes that arrived, with ok() false.
TEST_P(ResourceDownloadBodyTest, ReturnsWhatTheBodyDelivered) {
    serve(GetParam().reply);
    const Response download = downloader_.download(server_->url("/make.jpg"));
    EXPECT_EQ(download.body, GetParam().body);
    EXPECT_EQ(download.ok(), GetParam().complete);
}

// The picture body is built with an explicit length of 5 so the embedded zero byte stays in it,
// checking that binary bodies pass through whole; in the three cut cases, ten 'b' bytes arrive
// before a close, a reset or silence ends the body.
INSTANTIATE_TEST_SUITE_P(
    ResourceDownload, ResourceDownloadBodyTest,
    testing::Values(
        BodyCase{"Picture", Reply::ok(std::string("\xFF\xD8\0\xFF\xD9", 5)),
                 std::string("\xFF\xD8\0\xFF\xD9", 5), true},
        BodyCase{"NotFoundPageIsABody",
                 Reply::withStatus("HTTP/1.1 404 Not Found", "", "<html>missing</html>"),
                 "<html>missing</html>", true},
        BodyCase{"ServerErrorPageIsABody",
                 Reply::withStatus("HTTP/1.1 500 Internal Server Error", "", "oops"), "oops", true},
        BodyCase{"EndsWithTheConnection", closeDelimited("whole"), "whole", true},
        BodyCase{"EmptyBody", Reply::ok(""), "", true},
        BodyCase{"TruncatedBody", bodyCutAfter(10, 100, Reply::Ending::close), std::string(10, 'b'),
                 false},
        BodyCase{"ResetInBody", bodyCutAfter(10, 100, Reply::Ending::reset), std::string(10, 'b'),
                 false},
        BodyCase{"StallInBody", bodyCutAfter(10, 100, Reply::Ending::stall), std::string(10, 'b'),
                 false}),
    [](const auto& test) { return test.param.name; });

class ResourceDownloadRefusedTest : public ResourceDownloadTest,
                                    public testing::WithParamInterface<const char*> {};

TEST_P(ResourceDownloadRefusedTest, MakesNoRequest) {
    serve(Reply::ok("never"));
    const std::string address =
        std::string(GetParam()) +
        (std::string(GetParam()).empty() ? "" : std::to_string(server_->port()));
    const Response download = downloader_.download(address);
    EXPECT_EQ(download.body, "");
    EXPECT_FALSE(download.ok());
    EXPECT_TRUE(server_->requests().empty());
}

// Each address ends in the server's port, so that only the form keeps it from it.
INSTANTIATE_TEST_SUITE_P(ResourceDownload, ResourceDownloadRefusedTest,
                         testing::Values("", "ftp://127.0.0.1:", "127.0.0.1:", "http://:",
                                         "no address "));

TEST_F(ResourceDownloadTest, NobodyListeningGivesEmptyResultFast) {
    const auto start = std::chrono::steady_clock::now();
    // Nothing listens at this address, so the connection is refused at once rather than left to
    // time out.
    const Response download = downloader_.download(unusedAddress("/make.jpg"));
    EXPECT_EQ(download.body, "");
    EXPECT_FALSE(download.ok());
    // Far below the connect limit: a refused connection is not waited out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(10));
}

TEST_F(ResourceDownloadTest, DownloadsShareOneConnection) {
    // Index 4 skips "GET ", so the handler echoes two characters of the path: "GET /1 HTTP/1.0"
    // gives "/1", which the loop compares with the path it asked for.
    serve([](const std::string& request) { return Reply::ok(request.substr(4, 2)); });
    for (const char* path : {"/1", "/2", "/3"}) {
        EXPECT_EQ(downloader_.download(server_->url(path)).body, path);
    }
    // Three downloads over one accepted connection show the Keep-Alive connection is reused.
    EXPECT_EQ(server_->connectionsAccepted(), 1U);
}

TEST_F(ResourceDownloadTest, FollowsRedirects) {
    // Only /old gets a 302 to /new; the redirect's own body "moved" must not reach the result.
    serve([](const std::string& request) {
        return request.starts_with("GET /old ")
                   ? Reply::withStatus("HTTP/1.1 302 Found", "Location: /new\r\n", "moved")
                   : Reply::ok("picture");
    });
    const Response download = downloader_.download(server_->url("/old"));
    EXPECT_EQ(download.body, "picture");
    EXPECT_TRUE(download.ok());
}

TEST_F(ResourceDownloadTest, RedirectToAnotherSchemeGivesEmptyResult) {
    // A Location in another scheme is not followed, and nothing of the redirect's body is
    // returned.
    serve(Reply::withStatus("HTTP/1.1 302 Found", "Location: file:///etc/passwd\r\n", "moved"));
    const Response download = downloader_.download(server_->url("/old"));
    EXPECT_EQ(download.body, "");
    EXPECT_FALSE(download.ok());
}

TEST_F(ResourceDownloadTest, BodyAboveLimitGivesEmptyResult) {
    // One byte past the limit, with no length announced up front, so the limit can only be met
    // while reading; what was read is dropped.
    serve(unannouncedBody(kMaxBodyBytes + 1));
    const Response download = downloader_.download(server_->url("/huge.jpg"));
    EXPECT_EQ(download.body, "");
    EXPECT_FALSE(download.ok());
}

// A caller tells a body past the limit from one cut short: only the first is too large.
TEST_F(ResourceDownloadTest, OnlyABodyPastTheLimitIsTooLarge) {
    // The rows share one downloader and server, with serve replacing the reply before each
    // download; only the row past the limit sets bodyTooLarge.
    const struct {
        const char* name;
        Reply reply;
        bool tooLarge;
    } cases[] = {
        {"past the limit", unannouncedBody(kMaxBodyBytes + 1), true},
        {"cut short", bodyCutAfter(10, 100, Reply::Ending::close), false},
        {"whole", Reply::ok("picture"), false},
    };
    for (const auto& row : cases) {
        serve(row.reply);
        EXPECT_EQ(downloader_.download(server_->url("/a.png")).bodyTooLarge, row.tooLarge)
            << row.name;
    }
}

// The server never answers, and the patient downloader would wait a minute, so only the stop
// request 200 ms later can end the download within the 20-second bound; the jthread joins on
// leaving the test.
TEST_F(ResourceDownloadTest, StopFromAnotherThreadEndsTheDownload) {
    serve(silentReply());
    ResourceDownloader patient;  // the program's own limits: a minute of silence
    std::stop_source stop;
    std::jthread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    const Response download = patient.download(server_->url("/slow.jpg"), stop.get_token());
    EXPECT_FALSE(download.ok());
    EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(20));
}

TEST_F(ResourceDownloadTest, DownloadsFromSeveralThreadsEachGetTheirOwnBytes) {
    // request[5] is the first character after "GET /", so the download of "/2" gets 100,000 '2'
    // bytes; any byte from another thread's reply breaks the equality.
    serve([](const std::string& request) { return Reply::ok(std::string(100'000, request[5])); });
    std::vector<Response> downloads(4);
    {
        // The threads join when this block ends, before any result is checked.
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < downloads.size(); ++i) {
            threads.emplace_back([this, i, &downloads] {
                downloads[i] = downloader_.download(server_->url("/" + std::to_string(i)));
            });
        }
    }
    for (std::size_t i = 0; i < downloads.size(); ++i) {
        EXPECT_TRUE(downloads[i].ok());
        EXPECT_EQ(downloads[i].body, std::string(100'000, static_cast<char>('0' + i)));
    }
}

// A picture that never finishes holds its own handle only: the next download goes
// out at once, and once the stalled one is stopped, downloads share a connection again.
TEST_F(ResourceDownloadTest, AStalledDownloadHoldsUpNoOther) {
    // Only /stalled gets ten bytes and then silence; every other path gets a whole picture.
    serve([](const std::string& request) {
        return request.starts_with("GET /stalled ") ? bodyCutAfter(10, 100, Reply::Ending::stall)
                                                    : Reply::ok("picture");
    });
    ResourceDownloader patient;  // the program's own limits: a minute of silence
    std::stop_source stopStalled;
    auto stalled = std::async(std::launch::async, [&] {
        return patient.download(server_->url("/stalled"), stopStalled.get_token());
    });
    // Waits up to about ten seconds (1000 steps of 10 ms) for the stalled request to reach the
    // server, so the next download starts while the stalled one is underway.
    for (int wait = 0; wait < 1000 && server_->requests().empty(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    auto next =
        std::async(std::launch::async, [&] { return patient.download(server_->url("/next")); });
    const bool nextEnded = next.wait_for(seconds(10)) == std::future_status::ready;
    // Confirms that the two downloads overlapped: the stalled one has not finished when the next
    // one has.
    EXPECT_EQ(stalled.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout)
        << "the stalled download was still running";
    // Stopped before get(), which would otherwise block for the patient downloader's minute of
    // silence.
    stopStalled.request_stop();
    EXPECT_TRUE(nextEnded) << "the next download waited for the stalled one";
    EXPECT_EQ(next.get().body, "picture");
    EXPECT_FALSE(stalled.get().ok());

    const std::size_t connections = server_->connectionsAccepted();
    for (const char* path : {"/1", "/2", "/3"}) {
        EXPECT_EQ(patient.download(server_->url(path)).body, "picture");
    }
    // After the stop, the three downloads one after another may open at most one new connection
    // between them.
    EXPECT_LE(server_->connectionsAccepted(), connections + 1)
        << "one connection serves downloads one after another";
}

}  // namespace
}  // namespace moxilo::net
