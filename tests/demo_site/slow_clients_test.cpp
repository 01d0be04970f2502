// Clients that send slowly, or stop sending, cannot hold the demo site: each
// request head must arrive by its deadline, connections past the workers wait
// in a bounded queue or are closed at once, and the site ends soon after its
// standard input closes whatever its clients do.

#include "raw_connection.h"
#include "running_site.h"
#include "site_program.h"

#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <ostream>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace moxilo::demo_site {
namespace {

using namespace std::chrono_literals;

// A request head that a client goes on sending one byte at a time and never ends.
const std::string kEndlessHeadStart = "GET /face/ListWithImage.aspx?pn=1 HTTP/1.1\r\nX-Slow: ";
const std::string kListingRequest = "GET /face/ListWithImage.aspx?pn=1 HTTP/1.1\r\n\r\n";

// Whether the site answers or closes `connection` while it trickles a head
// (one byte per 100 ms), before `maxBytes` bytes.
bool siteCutsTrickle(RawConnection& connection, std::size_t maxBytes) {
    for (std::size_t sent = 0; sent < maxBytes; ++sent) {
        const char byte = sent < kEndlessHeadStart.size() ? kEndlessHeadStart[sent] : 'a';
        if (!connection.send(std::string_view(&byte, 1)) || connection.answersWithin(100ms)) {
            return true;
        }
    }
    return false;
}

struct TrickleCase {
    const char* name;
    bool answeredRequestFirst;
};

std::ostream& operator<<(std::ostream& out, const TrickleCase& test) {
    return out << test.name;
}

class HeadDeadlineTest : public testing::TestWithParam<TrickleCase> {};

TEST_P(HeadDeadlineTest, ATrickledHeadIsCutAtItsDeadline) {
    // Fifty bytes at the trickle's pace take over ten times the deadline.
    constexpr auto kDeadline = 300ms;
    constexpr std::size_t kMaxBytes = 50;
    const RunningSite site(ListingCharset::Utf8Declared, kDeadline);
    RawConnection connection(site.port());
    if (GetParam().answeredRequestFirst) {
        ASSERT_TRUE(connection.send(kListingRequest));
        ASSERT_TRUE(connection.receiveResponse().starts_with("HTTP/1.1 200 OK"));
    }
    EXPECT_TRUE(siteCutsTrickle(connection, kMaxBytes));
}

INSTANTIATE_TEST_SUITE_P(Connections, HeadDeadlineTest,
                         testing::Values(TrickleCase{"FromTheAccept", false},
                                         TrickleCase{"FromThePreviousRequestsEnd", true}),
                         [](const auto& test) { return std::string(test.param.name); });

// Bounded retries: a closed connection gives its place back once its worker sees it closed.
bool answersSoon(const RunningSite& site) {
    const std::string root =
        "http://" + std::string(kLoopbackAddress) + ":" + std::to_string(site.port());
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (answersListing(root)) {
            return true;
        }
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

TEST(SlowClientsTest, AConnectionPastTheWorkersAndTheQueueIsClosedAtOnce) {
    // The default deadline: no head is cut for its time while the test runs.
    const RunningSite site;
    std::vector<std::unique_ptr<RawConnection>> holding;
    for (std::size_t i = 0; i < kConnectionWorkers + kMaxWaitingConnections; ++i) {
        holding.push_back(std::make_unique<RawConnection>(site.port()));
        ASSERT_TRUE(holding.back()->send(kEndlessHeadStart));
    }
    RawConnection refused(site.port());
    // Within the connection's two-second receive time-out, long before any deadline.
    EXPECT_EQ(refused.receiveUntilClosed(), "");
    EXPECT_TRUE(refused.closedByServer());

    holding.clear();
    EXPECT_TRUE(answersSoon(site));
}

// Clients that each send one byte of an endless request head every 200 ms,
// from a thread of their own, until destroyed or a minute has passed.
class TricklingClients {
public:
    TricklingClients(int port, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            connections_.push_back(std::make_unique<RawConnection>(port));
        }
        thread_ = std::jthread([this](const std::stop_token& stop) { trickle(stop); });
    }

    // Whether every client has sent `bytes` bytes within a bound.
    bool waitUntilSent(std::size_t bytes) {
        std::unique_lock lock(mutex_);
        return sentChanged_.wait_for(lock, 10s, [&] { return sent_ >= bytes; });
    }

private:
    static constexpr std::size_t kMaxBytes = 300;
    static constexpr auto kPace = 200ms;

    void trickle(const std::stop_token& stop) {
        for (std::size_t sent = 0; sent < kMaxBytes; ++sent) {
            const char byte = sent < kEndlessHeadStart.size() ? kEndlessHeadStart[sent] : 'a';
            for (const auto& connection : connections_) {
                // A connection the site has cut stays cut.
                connection->send(std::string_view(&byte, 1));
            }
            std::unique_lock lock(mutex_);
            sent_ = sent + 1;
            sentChanged_.notify_all();
            // The pace of the trickle, cut short only to stop.
            sentChanged_.wait_for(lock, stop, kPace, [] { return false; });
            if (stop.stop_requested()) {
                return;
            }
        }
    }

    std::vector<std::unique_ptr<RawConnection>> connections_;
    std::mutex mutex_;
    std::condition_variable_any sentChanged_;
    std::size_t sent_ = 0;
    std::jthread thread_;  // last: stopped and joined before the connections close
};

TEST(SlowClientsTest, ANormalRequestIsAnsweredWhileMoreClientsThanWorkersTrickle) {
    DemoSiteProgram program({"--port", "0", "--head-deadline-ms", "1000"});
    const int port = program.announcedPort();
    ASSERT_NE(port, 0);
    TricklingClients trickling(port, kConnectionWorkers + 1);
    ASSERT_TRUE(trickling.waitUntilSent(2));

    httplib::Client client(kLoopbackAddress, port);
    client.set_connection_timeout(2);
    client.set_read_timeout(10);
    const auto response = client.Get("/face/ListWithImage.aspx?pn=1");
    ASSERT_TRUE(response) << httplib::to_string(response.error());
    EXPECT_EQ(response->status, 200);
}

TEST(SlowClientsTest, TheSiteEndsSoonAfterItsInputClosesWhileClientsTrickle) {
    // The site's promise, checked as a wait with a deadline rather than a speed.
    constexpr auto kEndsWithin = 2s;
    DemoSiteProgram program({"--port", "0", "--stop-when-stdin-closes"});
    const int port = program.announcedPort();
    ASSERT_NE(port, 0);
    TricklingClients trickling(port, kConnectionWorkers + 1);
    ASSERT_TRUE(trickling.waitUntilSent(3));

    program.closeInput();
    EXPECT_TRUE(program.endsWithin(kEndsWithin));
    EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
}  // namespace moxilo::demo_site
