// What the demo site reads of a request over loopback: heads within 100 header
// lines and 64 KiB, bodies only with a declared length within the limit, and a
// server whose memory stays flat while a client sends without end.

#include "raw_connection.h"
#include "request_head_budget.h"
#include "running_site.h"
#include "site_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace moxilo::demo_site {
namespace {

using namespace std::chrono_literals;

// Each line is "X-Line-i: i\r\n", so headerLines(99) plus "Connection: close" makes 100 header
// lines, and headerLines(100) makes 101.
std::string headerLines(std::size_t count) {
    std::string lines;
    for (std::size_t i = 0; i < count; ++i) {
        lines += "X-Line-" + std::to_string(i) + ": " + std::to_string(i) + "\r\n";
    }
    return lines;
}

// A whole GET head of exactly `size` bytes, in header lines the library takes
// one by one (each under its 8 KiB line limit).
std::string getHeadOfSize(std::size_t size) {
    const std::string start = "GET /face/ListWithImage.aspx?pn=1 HTTP/1.1\r\nConnection: close\r\n";
    const std::string end = "\r\n";
    std::string head = start;
    constexpr std::size_t kFillerLine = 4000;
    // Each filler line is "X-F:" (4 bytes), line - 6 'f's and CRLF (2 bytes), so it adds exactly
    // `line` bytes. The head therefore ends at `size` once the final blank line is added.
    while (head.size() + end.size() < size) {
        const std::size_t room = size - head.size() - end.size();
        // When what is left is under 4016 bytes, it all goes into one last line. This keeps any
        // remainder from being too short for a line: room 4020 gives a 4000-byte line, then a
        // 20-byte one.
        const std::size_t line = room < kFillerLine + 16 ? room : kFillerLine;
        EXPECT_GE(line, 6U) << "no room for one more header line";
        head += "X-F:" + std::string(line - 6, 'f') + "\r\n";
    }
    return head + end;
}

// This is the text before the first CRLF. A response with no CRLF comes back whole, so an empty
// response gives "", which is the status expected when the site closes without answering.
std::string statusLine(const std::string& response) {
    return response.substr(0, response.find("\r\n"));
}

const std::string kListing = "GET /face/ListWithImage.aspx?pn=1 HTTP/1.1\r\n";
const std::string kMake = "POST /face/make.aspx?id=1024 HTTP/1.1\r\n";

struct RequestCase {
    const char* name;
    std::string request;
    // This is the expected status line. An empty one means the connection ends with nothing sent.
    const char* status;
};

std::ostream& operator<<(std::ostream& out, const RequestCase& test) {
    return out << test.name;
}

class RequestLimitsTest : public testing::TestWithParam<RequestCase> {};

TEST_P(RequestLimitsTest, AnswersWithTheStatusAndEndsTheConnection) {
    const RunningSite site;
    RawConnection connection(site.port());
    // The request goes over a raw socket because well-behaved clients would refuse to send most of
    // these heads.
    ASSERT_TRUE(connection.send(GetParam().request));
    const std::string response = connection.receiveUntilClosed();
    EXPECT_EQ(statusLine(response), GetParam().status) << response.substr(0, 300);
    EXPECT_TRUE(connection.closedByServer());

    // The site goes on serving.
    auto client = site.client();
    const auto next = client.Get("/face/ListWithImage.aspx?pn=1");
    ASSERT_TRUE(next) << httplib::to_string(next.error());
    EXPECT_EQ(next->status, 200);
}

// These cases bracket each limit: 100 header lines pass and 101 get 400, and a head of exactly
// kMaxRequestHeadBytes passes while one byte more gets 400. A request line over the limit gets no
// answer at all.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestLimitsTest,
    testing::Values(
        RequestCase{"HundredHeaderLines", kListing + headerLines(99) + "Connection: close\r\n\r\n",
                    "HTTP/1.1 200 OK"},
        RequestCase{"HundredAndOneHeaderLines",
                    kListing + headerLines(100) + "Connection: close\r\n\r\n",
                    "HTTP/1.1 400 Bad Request"},
        RequestCase{"HeadOf64KiB", getHeadOfSize(kMaxRequestHeadBytes), "HTTP/1.1 200 OK"},
        RequestCase{"HeadOver64KiB", getHeadOfSize(kMaxRequestHeadBytes + 1),
                    "HTTP/1.1 400 Bad Request"},
        RequestCase{"RequestLineOver64KiB",
                    "GET /" + std::string(kMaxRequestHeadBytes, 'a') + " HTTP/1.1\r\n\r\n", ""},
        RequestCase{"ChunkedBody",
                    kMake + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
                    "HTTP/1.1 411 Length Required"},
        RequestCase{"ChunkedGet", kListing + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
                    "HTTP/1.1 411 Length Required"},
        RequestCase{"BodyWithoutLength", kMake + "\r\nhello", "HTTP/1.1 411 Length Required"},
        RequestCase{"CompressedBody",
                    kMake + "Content-Encoding: gzip\r\nContent-Length: 5\r\n\r\nhello",
                    "HTTP/1.1 415 Unsupported Media Type"},
        RequestCase{"DeclaredLengthOverTheLimit",
                    kMake + "Content-Length: " + std::to_string(kMaxRequestBody + 1) + "\r\n\r\n",
                    "HTTP/1.1 413 Payload Too Large"},
        RequestCase{"LengthThatIsNoNumber", kMake + "Content-Length: 5x\r\n\r\nhello",
                    "HTTP/1.1 400 Bad Request"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(RequestLimitsTest, RefusalSaysTheConnectionCloses) {
    const RunningSite site;
    RawConnection connection(site.port());
    // Only the head of a chunked post is sent. The 411 refusal comes back before any body, and it
    // must carry Connection: close.
    ASSERT_TRUE(connection.send(kMake + "Transfer-Encoding: chunked\r\n\r\n"));
    EXPECT_NE(connection.receiveUntilClosed().find("\r\nConnection: close\r\n"), std::string::npos);
}

TEST(RequestLimitsTest, RequestsSentTogetherOnOneConnectionAreAllAnswered) {
    const RunningSite site;
    RawConnection connection(site.port());
    const std::string form = "a=1";
    // The post's Content-Length of 3 ends its body exactly where the third request begins, so the
    // site finds that request only by honouring the declared length. The third request's
    // Connection: close makes the site close after answering it.
    ASSERT_TRUE(connection.send(kListing + "\r\n" + kMake +
                                "Content-Type: application/x-www-form-urlencoded\r\n"
                                "Content-Length: " +
                                std::to_string(form.size()) + "\r\n\r\n" + form + kListing +
                                "Connection: close\r\n\r\n"));
    const std::string responses = connection.receiveUntilClosed();
    std::vector<std::string> statuses;
    for (auto at = responses.find("HTTP/1.1 "); at != std::string::npos;
         at = responses.find("HTTP/1.1 ", at + 1)) {
        statuses.push_back(responses.substr(at, responses.find("\r\n", at) - at));
    }
    // The form lacks the make page's fields: the site's own refusal, not a limit's.
    EXPECT_EQ(statuses, (std::vector<std::string>{"HTTP/1.1 200 OK", "HTTP/1.1 400 Bad Request",
                                                  "HTTP/1.1 200 OK"}));
    EXPECT_TRUE(connection.closedByServer());
}

// Resident memory of a process, in KiB, from /proc.
long residentKiB(qint64 pid) {
    // A line such as "VmRSS:    12345 kB" gives 12345, since stol skips the leading spaces and
    // stops at the space before "kB".
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) {
            return std::stol(line.substr(6));
        }
    }
    // A missing line is recorded as a failure, and 0 lets the test carry on.
    ADD_FAILURE() << "no VmRSS for process " << pid;
    return 0;
}

struct EndlessCase {
    const char* name;
    std::string start;
    std::string repeated;
};

std::ostream& operator<<(std::ostream& out, const EndlessCase& test) {
    return out << test.name;
}

class EndlessRequestTest : public testing::TestWithParam<EndlessCase> {};

// The program's memory, not the test's: the site runs as its own process.
TEST_P(EndlessRequestTest, SiteStopsReadingAndItsMemoryStaysFlat) {
    // The client offers up to 32 MiB but spends no more than 20 s on it. The site's resident
    // memory may grow by less than 8 MiB over the baseline.
    constexpr std::size_t kOffered = std::size_t{32} << 20;
    constexpr long kMaxGrowthKiB = 8 * 1024;
    constexpr auto kMaxSending = 20s;

    DemoSiteProgram program({"--port", "0"});
    const int port = program.announcedPort();
    ASSERT_NE(port, 0);
    {
        // Threads and first-use allocations before the baseline.
        httplib::Client client(kLoopbackAddress, port);
        client.set_read_timeout(5);
        const auto warmUp = client.Get("/face/ListWithImage.aspx?pn=1");
        ASSERT_TRUE(warmUp) << httplib::to_string(warmUp.error());
    }
    // The baseline is taken after the warm-up request, so the threads and allocations made on
    // first use are not counted as growth.
    const long baseline = residentKiB(program.processId());

    RawConnection connection(port);
    ASSERT_TRUE(connection.send(GetParam().start));
    std::size_t taken = 0;
    const auto deadline = std::chrono::steady_clock::now() + kMaxSending;
    // send() fails once the site closes the connection, or when its buffers stay full past the
    // socket's 2-second send timeout. Either way the loop ends before the whole 32 MiB is counted.
    while (taken < kOffered && std::chrono::steady_clock::now() < deadline &&
           connection.send(GetParam().repeated)) {
        taken += GetParam().repeated.size();
    }
    const long grown = residentKiB(program.processId()) - baseline;

    // Taking fewer bytes than offered shows that the site stopped reading, rather than the
    // deadline merely ending the loop.
    EXPECT_LT(taken, kOffered) << "the site read every byte offered";
    EXPECT_LT(grown, kMaxGrowthKiB) << "resident memory grew by " << grown << " KiB";
}

INSTANTIATE_TEST_SUITE_P(
    Requests, EndlessRequestTest,
    testing::Values(EndlessCase{"HeaderLines", kListing,
                                "X-Filler: " + std::string(1000, 'f') + "\r\n"},
                    EndlessCase{"OneHeaderLine", kListing + "X-Filler: ", std::string(65536, 'f')},
                    EndlessCase{"RequestLine", "GET /", std::string(65536, 'a')},
                    EndlessCase{"ChunkedBody", kMake + "Transfer-Encoding: chunked\r\n\r\n",
                                "10000\r\n" + std::string(0x10000, 'b') + "\r\n"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace moxilo::demo_site
