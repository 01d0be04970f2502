#include "connection_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace moxilo::demo_site {
namespace {

using namespace std::chrono_literals;

// Bounds every wait, so that a pool that loses a job fails the test instead of hanging it.
constexpr auto kMaxWait = 10s;

// Records how each named job ran; its jobs can be held until the test lets them end.
class JobLog {
public:
    std::function<void()> job(const std::string& name, bool held = false) {
        return [this, name, held] {
            std::unique_lock lock(mutex_);
            runs_[name] = {ConnectionPool::currentJob().serve, std::this_thread::get_id()};
            changed_.notify_all();
            if (held) {
                changed_.wait_for(lock, kMaxWait, [this] { return released_; });
            }
        };
    }

    void release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

    // Whether `name` has run by now or within the bound, and whether it was to be served.
    bool waitForRun(const std::string& name) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, kMaxWait, [&] { return runs_.contains(name); });
    }
    bool served(const std::string& name) {
        const std::lock_guard lock(mutex_);
        return runs_.at(name).served;
    }
    std::thread::id thread(const std::string& name) {
        const std::lock_guard lock(mutex_);
        return runs_.at(name).thread;
    }

private:
    struct Run {
        bool served;
        std::thread::id thread;
    };
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Run> runs_;
    bool released_ = false;
};

// The job "running" on the pool's one worker, held there until released, and
// the named jobs enqueued after it.
void enqueueBehindAHeldJob(ConnectionPool& pool, JobLog& log,
                           std::initializer_list<const char*> names) {
    pool.enqueue(log.job("running", true));
    ASSERT_TRUE(log.waitForRun("running"));
    for (const char* name : names) {
        pool.enqueue(log.job(name));
    }
}

TEST(ConnectionPoolTest, AJobThatFindsThePoolFullIsReleasedAtOnceOnTheCallingThread) {
    JobLog log;
    ConnectionPool pool(1, 1);
    enqueueBehindAHeldJob(pool, log, {"waiting", "refused"});

    ASSERT_TRUE(log.waitForRun("refused"));
    EXPECT_FALSE(log.served("refused"));
    EXPECT_EQ(log.thread("refused"), std::this_thread::get_id());

    log.release();
    ASSERT_TRUE(log.waitForRun("waiting"));
    EXPECT_TRUE(log.served("running"));
    EXPECT_TRUE(log.served("waiting"));
    EXPECT_NE(log.thread("waiting"), std::this_thread::get_id());
    pool.shutdown();
}

TEST(ConnectionPoolTest, FinishedJobsMakeRoomAgain) {
    JobLog log;
    ConnectionPool pool(1, 1);
    // One job at a time, each after the one before has run: the one before may still
    // count as admitted, but those before it must have made room.
    for (int i = 0; i < 5; ++i) {
        const std::string name = "job " + std::to_string(i);
        pool.enqueue(log.job(name));
        ASSERT_TRUE(log.waitForRun(name));
        EXPECT_TRUE(log.served(name)) << name;
    }
    pool.shutdown();
}

TEST(ConnectionPoolTest, ShutdownReleasesWaitingJobsUnservedAndWaitsForRunningOnes) {
    JobLog log;
    ConnectionPool pool(1, 2);
    enqueueBehindAHeldJob(pool, log, {"waiting 1", "waiting 2"});

    std::thread stopping([&pool] { pool.shutdown(); });
    // The running job still holds its worker: the waiting ones are not served after it.
    ASSERT_TRUE(log.waitForRun("waiting 1"));
    ASSERT_TRUE(log.waitForRun("waiting 2"));
    log.release();
    stopping.join();

    EXPECT_TRUE(log.served("running"));
    EXPECT_FALSE(log.served("waiting 1"));
    EXPECT_FALSE(log.served("waiting 2"));

    pool.enqueue(log.job("after shutdown"));
    ASSERT_TRUE(log.waitForRun("after shutdown"));
    EXPECT_FALSE(log.served("after shutdown"));
}

}  // namespace
}  // namespace moxilo::demo_site
