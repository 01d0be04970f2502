// Work of which only the latest request counts, on real workers and the real
// event loop.

#include "tasks/latest_only.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "moxilo/gui_test/wait.h"

namespace moxilo::app {
namespace {

// Work that runs until it is stopped, then reports that it saw the stop.
class UntilStopped {
public:
    // Waits on a private condition variable whose predicate is never true, so only a stop request
    // or the twenty-second timeout ends the wait; it then records whether the stop was the cause.
    // The returned -1 is never among the results the tests expect, so a delivered -1 would fail
    // them.
    int operator()(const std::stop_token& stop) const {
        std::mutex mutex;
        std::condition_variable_any woken;
        std::unique_lock lock(mutex);
        woken.wait_for(lock, stop, std::chrono::seconds(20), [] { return false; });
        *sawStop_ = stop.stop_requested();
        return -1;
    }

    [[nodiscard]] std::optional<bool> sawStop() const { return sawStop_->load(); }
    [[nodiscard]] bool ended() const { return sawStop_->load().has_value(); }

private:
    // Held through a shared pointer so that any copy of the work made by start shares this flag
    // with the test's object. An empty optional means the work has not ended yet.
    std::shared_ptr<std::atomic<std::optional<bool>>> sawStop_ =
        std::make_shared<std::atomic<std::optional<bool>>>();
};

class LatestOnlyTest : public ::testing::Test {
protected:
    // Every work has ended and what it posted has reached the interface thread.
    void settle() {
        // Waits for every worker to finish, then delivers the events they posted, so the callbacks
        // run on this thread before the test reads delivered.
        ASSERT_TRUE(gui_test::waitUntil([this] { return tasks.running() == 0; }));
        QCoreApplication::sendPostedEvents();
    }

    auto collect() {
        return [this](int result) { delivered.push_back(result); };
    }

    // Declared before latest, so it is destroyed after latest.
    BackgroundTasks tasks;  // outlives the helper, as the program's does
    std::vector<int> delivered;
    std::unique_ptr<LatestOnly<int>> latest = std::make_unique<LatestOnly<int>>(tasks);
};

TEST_F(LatestOnlyTest, OnlyTheLatestDeliversAndTheOvertakenWorkSeesItsStop) {
    const UntilStopped first;
    latest->start(first, collect());
    // The second request overtakes the first, which must see its stop and deliver nothing.
    latest->start([](const std::stop_token&) { return 2; }, collect());
    ASSERT_TRUE(gui_test::waitUntil([&] { return first.ended(); }));
    EXPECT_EQ(first.sawStop(), true);
    settle();
    EXPECT_EQ(delivered, std::vector<int>{2});
}

TEST_F(LatestOnlyTest, ResultsOvertakenOnTheirWayAreNotDelivered) {
    for (int request = 1; request <= 20; ++request) {
        // Earlier requests finish almost at once, so their results may already be posted when a
        // later start supersedes them; only request 20 may reach the callback.
        latest->start([request](const std::stop_token&) { return request; }, collect());
    }
    settle();
    EXPECT_EQ(delivered, std::vector<int>{20});
}

TEST_F(LatestOnlyTest, CancelStopsTheWorkAndDeliversNothing) {
    const UntilStopped work;
    latest->start(work, collect());
    latest->cancel();
    ASSERT_TRUE(gui_test::waitUntil([&] { return work.ended(); }));
    EXPECT_EQ(work.sawStop(), true);
    settle();
    EXPECT_TRUE(delivered.empty());
}

TEST_F(LatestOnlyTest, ShutDownStopsTheWork) {
    const UntilStopped work;
    latest->start(work, collect());
    // The ten-second wait is shorter than the work's own twenty-second timeout, so success here
    // means the stop reached it.
    EXPECT_TRUE(tasks.stopAndWait(std::chrono::seconds(10)));
    EXPECT_EQ(work.sawStop(), true);
}

TEST_F(LatestOnlyTest, NothingIsDeliveredAfterDestruction) {
    latest->start([](const std::stop_token&) { return 1; }, collect());
    ASSERT_TRUE(gui_test::waitUntil([this] { return tasks.running() == 0; }));  // posted
    // The result is already posted but not yet delivered; destroying the helper before the events
    // run must drop it.
    latest.reset();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(delivered.empty());

    const UntilStopped work;
    latest = std::make_unique<LatestOnly<int>>(tasks);
    latest->start(work, collect());
    // This time the helper is destroyed while its work is still running.
    latest.reset();
    ASSERT_TRUE(gui_test::waitUntil([&] { return work.ended(); }));
    EXPECT_EQ(work.sawStop(), true) << "destruction stops the running work";
    settle();
    EXPECT_TRUE(delivered.empty());
}

}  // namespace
}  // namespace moxilo::app
