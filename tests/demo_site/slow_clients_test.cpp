// Clients that send slowly, stop sending, or read slowly cannot hold the demo
// site: each request head, each whole request and each response must move by
// its deadline, connections past the workers wait in a bounded queue or are
// closed at once, and the site ends soon after its standard input closes
// whatever its clients do.

#include "raw_connection.h"
#include "running_site.h"
#include "site_program.h"

#include <QString>
#include <QStringList>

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
// A make-page post whose head is whole and whose body is to come byte by byte.
const std::string kTrickledBodyHead =
    "POST /face/make.aspx?id=1024 HTTP/1.1\r\n"
    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 100000\r\n\r\n";

// As many make-page posts as a connection may send, one after another. Each is
// refused with an answer that quotes its first field's name, so each answer is
// about as long as its post, the longest the site gives: together more than
// the system buffers between the site and a client on loopback (about 4 MB).
// They declare no form content type, whose bodies the library limits to 8 KB.
constexpr std::size_t kPostsOnOneConnection = 5;
const std::string& postsWithLongAnswers() {
    static const std::string posts = [] {
        const std::string otherFields = "=&b=&c=&d=&e=&f=&g=&h=";  // eight fields in all
        const std::string body =
            std::string(kMaxRequestBody - otherFields.size(), 'n') + otherFields;
        const std::string post = "POST /face/make.aspx?id=1024 HTTP/1.1\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\n\r\n" + body;
        std::string all;
        for (std::size_t i = 0; i < kPostsOnOneConnection; ++i) {
            all += post;
        }
        return all;
    }();
    return posts;
}
// Every answer whole is at least this long.
constexpr std::size_t kAllAnswersBytes = kPostsOnOneConnection * kMaxRequestBody;

// One step of a slow client's pace.
constexpr auto kStep = 100ms;
// Kept small, so that what the client leaves unread stays with the site.
constexpr int kReaderReceiveBuffer = 64 * 1024;

// How a slow client holds its connection, step by step: it sends its opening
// as fast as the site takes it, then one byte of its trickle (and then 'a')
// per step if it trickles, and reads at most so much per step.
struct SlowPace {
    const std::string& (*opening)();
    bool trickles;
    std::size_t readPerStep;
};

const std::string& nothing() {
    static const std::string empty;
    return empty;
}
const std::string& endlessHeadStart() {
    return kEndlessHeadStart;
}
const std::string& trickledBodyHead() {
    return kTrickledBodyHead;
}

class SlowClient {
public:
    // Its first step is taken at once: the site's deadlines run from the
    // accept, and a connection made later in a burst may wait a second for it.
    SlowClient(int port, const SlowPace& pace)
        : connection_(port, kReaderReceiveBuffer), pace_(pace) {
        step();
    }

    void step() {
        const std::string_view opening = pace_.opening();
        if (sent_ < opening.size()) {
            sent_ += connection_.sendWithoutWaiting(opening.substr(sent_));
        } else if (pace_.trickles) {
            // A connection the site has cut stays cut.
            connection_.sendWithoutWaiting("a");
        }
        received_ += connection_.receiveWithoutWaiting(pace_.readPerStep);
    }
    // From now on it reads all it can each step.
    void readFast() { pace_.readPerStep = kAllAnswersBytes; }

    [[nodiscard]] bool cut() const { return connection_.closedByServer(); }
    [[nodiscard]] std::size_t received() const { return received_; }

private:
    RawConnection connection_;
    SlowPace pace_;
    std::size_t sent_ = 0;
    std::size_t received_ = 0;
};

// Whether the site answers or closes `connection` while it trickles
// `trickled` and then 'a' (one byte per step), before `maxBytes` bytes.
bool siteCutsTrickle(RawConnection& connection, std::string_view trickled, std::size_t maxBytes) {
    for (std::size_t sent = 0; sent < maxBytes; ++sent) {
        const char byte = sent < trickled.size() ? trickled[sent] : 'a';
        if (!connection.send(std::string_view(&byte, 1)) || connection.answersWithin(kStep)) {
            return true;
        }
    }
    return false;
}

ConnectionDeadlines defaultDeadlinesBut(std::chrono::milliseconds ConnectionDeadlines::*deadline,
                                        std::chrono::milliseconds value) {
    ConnectionDeadlines deadlines = kDefaultDeadlines;
    deadlines.*deadline = value;
    return deadlines;
}

struct TrickleCase {
    const char* name;
    bool answeredRequestFirst;
    // Sent at once before the trickle.
    const std::string& (*opening)();
    // Trickled first, then 'a' without end.
    const std::string& (*trickled)();
    // The deadline that cuts it; every other deadline is the default.
    std::chrono::milliseconds ConnectionDeadlines::*deadline;
};

std::ostream& operator<<(std::ostream& out, const TrickleCase& test) {
    return out << test.name;
}

class TrickleDeadlineTest : public testing::TestWithParam<TrickleCase> {};

TEST_P(TrickleDeadlineTest, ATrickleIsCutAtItsDeadline) {
    // Fifty bytes at the trickle's pace take over ten times the deadline.
    constexpr auto kDeadline = 300ms;
    constexpr std::size_t kMaxBytes = 50;
    const TrickleCase& trickle = GetParam();
    const RunningSite site(ListingCharset::Utf8Declared,
                           defaultDeadlinesBut(trickle.deadline, kDeadline));
    RawConnection connection(site.port());
    if (trickle.answeredRequestFirst) {
        ASSERT_TRUE(connection.send(kListingRequest));
        ASSERT_TRUE(connection.receiveResponse().starts_with("HTTP/1.1 200 OK"));
    }
    ASSERT_TRUE(connection.send(trickle.opening()));
    EXPECT_TRUE(siteCutsTrickle(connection, trickle.trickled(), kMaxBytes));
}

INSTANTIATE_TEST_SUITE_P(
    Connections, TrickleDeadlineTest,
    testing::Values(TrickleCase{"AHeadFromTheAccept", false, nothing, endlessHeadStart,
                                &ConnectionDeadlines::head},
                    TrickleCase{"AHeadFromThePreviousRequestsEnd", true, nothing, endlessHeadStart,
                                &ConnectionDeadlines::head},
                    TrickleCase{"AHeadByTheWholeRequestsDeadline", false, nothing, endlessHeadStart,
                                &ConnectionDeadlines::request},
                    TrickleCase{"ABodyFromTheAccept", false, trickledBodyHead, nothing,
                                &ConnectionDeadlines::request},
                    TrickleCase{"ABodyFromThePreviousRequestsEnd", true, trickledBodyHead, nothing,
                                &ConnectionDeadlines::request}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SlowClientsTest, AClientThatReadsSlowlyIsCutAtTheSendDeadline) {
    constexpr auto kDeadline = 300ms;
    // Five times the deadline at its slow pace, then it reads what is left.
    constexpr int kSlowSteps = 15;
    constexpr int kMaxSteps = 600;
    const RunningSite site(ListingCharset::Utf8Declared,
                           defaultDeadlinesBut(&ConnectionDeadlines::send, kDeadline));
    SlowClient reader(site.port(), {postsWithLongAnswers, false, 32 * 1024});
    for (int step = 0; step < kSlowSteps; ++step) {
        reader.step();
        std::this_thread::sleep_for(kStep);
    }
    reader.readFast();
    for (int step = 0; step < kMaxSteps && !reader.cut() && reader.received() < kAllAnswersBytes;
         ++step) {
        reader.step();
        std::this_thread::sleep_for(kStep);
    }
    EXPECT_TRUE(reader.cut());
    EXPECT_LT(reader.received(), kAllAnswersBytes) << "every answer was sent whole";
}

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

// Slow clients at one pace, each taking a step every 100 ms from a thread of
// their own, until destroyed or a minute has passed.
class SlowClients {
public:
    SlowClients(int port, std::size_t count, const SlowPace& pace) {
        for (std::size_t i = 0; i < count; ++i) {
            clients_.push_back(std::make_unique<SlowClient>(port, pace));
        }
        thread_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
    }

    // Whether every client has taken `steps` steps within a bound.
    bool waitForSteps(std::size_t steps) {
        std::unique_lock lock(mutex_);
        return stepped_.wait_for(lock, 10s, [&] { return steps_ >= steps; });
    }

private:
    static constexpr std::size_t kMaxSteps = 600;

    void run(const std::stop_token& stop) {
        for (std::size_t step = 0; step < kMaxSteps; ++step) {
            for (const auto& client : clients_) {
                client->step();
            }
            std::unique_lock lock(mutex_);
            steps_ = step + 1;
            stepped_.notify_all();
            // The pace, cut short only to stop.
            stepped_.wait_for(lock, stop, kStep, [] { return false; });
            if (stop.stop_requested()) {
                return;
            }
        }
    }

    std::vector<std::unique_ptr<SlowClient>> clients_;
    std::mutex mutex_;
    std::condition_variable_any stepped_;
    std::size_t steps_ = 0;
    std::jthread thread_;  // last: stopped and joined before the clients close
};

struct SlowClientCase {
    const char* name;
    SlowPace pace;
    // The program's option for the deadline that cuts such a client.
    const char* deadlineOption;
};

std::ostream& operator<<(std::ostream& out, const SlowClientCase& test) {
    return out << test.name;
}

class SlowClientsProgramTest : public testing::TestWithParam<SlowClientCase> {};

TEST_P(SlowClientsProgramTest, ANormalRequestIsAnsweredWhileMoreClientsThanWorkersAreSlow) {
    DemoSiteProgram program(
        {"--port", "0", QString::fromLatin1(GetParam().deadlineOption), "1000"});
    const int port = program.announcedPort();
    ASSERT_NE(port, 0);
    SlowClients slow(port, kConnectionWorkers + 1, GetParam().pace);
    ASSERT_TRUE(slow.waitForSteps(2));

    httplib::Client client(kLoopbackAddress, port);
    client.set_connection_timeout(2);
    client.set_read_timeout(10);
    const auto response = client.Get("/face/ListWithImage.aspx?pn=1");
    ASSERT_TRUE(response) << httplib::to_string(response.error());
    EXPECT_EQ(response->status, 200);
}

TEST_P(SlowClientsProgramTest, TheSiteEndsSoonAfterItsInputClosesWhileClientsAreSlow) {
    // The site's promise, checked as a wait with a deadline rather than a speed.
    constexpr auto kEndsWithin = 2s;
    // The default deadlines, which no client reaches before the input closes.
    DemoSiteProgram program({"--port", "0", "--stop-when-stdin-closes"});
    const int port = program.announcedPort();
    ASSERT_NE(port, 0);
    SlowClients slow(port, kConnectionWorkers + 1, GetParam().pace);
    ASSERT_TRUE(slow.waitForSteps(6));

    program.closeInput();
    EXPECT_TRUE(program.endsWithin(kEndsWithin));
    EXPECT_EQ(program.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Clients, SlowClientsProgramTest,
    testing::Values(
        SlowClientCase{"TricklingHeads", {endlessHeadStart, true, 0}, "--head-deadline-ms"},
        SlowClientCase{"TricklingBodies", {trickledBodyHead, true, 0}, "--request-deadline-ms"},
        // About 320 KB a second: fast enough that the library's write time-out
        // never cuts it, slow enough that an answer takes seconds.
        SlowClientCase{
            "ReadingSlowly", {postsWithLongAnswers, false, 32 * 1024}, "--send-deadline-ms"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace moxilo::demo_site
