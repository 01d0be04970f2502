/*
 * Checks BackgroundTasks: start runs closures that take a std::stop_token on a bounded set of
 * workers. stopAndWait requests a stop and waits at most the given time, returning whether every
 * task ended. A task counts as ended only once its closure is destroyed. Further cases cover tasks
 * that ignore the stop, outlive their owner, or wait for a free worker, and a process that cannot
 * make threads.
 */
#include "moxilo/app/background_tasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "thread_limit.h"

namespace moxilo::app {
namespace {

using namespace std::chrono_literals;

// Three tasks spin until their tokens are stopped. stopAndWait requests that stop, so all three
// end within the 2 s and running() falls to 0.
TEST(BackgroundTasksTest, StopEndsTasksThatHeedTheStopRequest) {
    BackgroundTasks tasks;
    std::atomic<int> ended = 0;
    for (int i = 0; i < 3; ++i) {
        tasks.start([&](std::stop_token stop) {
            while (!stop.stop_requested()) {
                std::this_thread::sleep_for(1ms);
            }
            ++ended;
        });
    }
    EXPECT_EQ(tasks.running(), 3U);
    EXPECT_TRUE(tasks.stopAndWait(2s));
    EXPECT_EQ(ended, 3);
    EXPECT_EQ(tasks.running(), 0U);
}

// The task ignores its token, so the 100 ms wait returns false well within 2 s and the task still
// counts. Once released, a second stopAndWait succeeds.
TEST(BackgroundTasksTest, WaitIsBoundedWhenATaskDoesNotStop) {
    auto release = std::make_shared<std::atomic<bool>>(false);
    {
        BackgroundTasks tasks;
        tasks.start([release](std::stop_token) {
            while (!*release) {
                std::this_thread::sleep_for(1ms);
            }
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(tasks.stopAndWait(100ms));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
        EXPECT_EQ(tasks.running(), 1U);
        *release = true;
        EXPECT_TRUE(tasks.stopAndWait(2s));
    }
}

// The closure owns the flags through shared_ptr. Leaving the scope with the task still spinning
// must return, and the task then finishes within about 2 s.
TEST(BackgroundTasksTest, TaskOutlivingItsOwnerTouchesNothingDestroyed) {
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    {
        BackgroundTasks tasks;
        tasks.start([release, finished](std::stop_token) {
            while (!*release) {
                std::this_thread::sleep_for(1ms);
            }
            *finished = true;
        });
        EXPECT_FALSE(tasks.stopAndWait(10ms));
    }  // the owner is gone while the task still runs
    *release = true;
    for (int i = 0; i < 2000 && !*finished; ++i) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(*finished);
}

TEST(BackgroundTasksTest, TasksStartedAfterAStopRunNormally) {
    BackgroundTasks tasks;
    // A stop made while no tasks exist does not carry over to a task started afterwards.
    EXPECT_TRUE(tasks.stopAndWait(10ms));
    std::promise<bool> sawStop;
    tasks.start([&](std::stop_token stop) { sawStop.set_value(stop.stop_requested()); });
    EXPECT_FALSE(sawStop.get_future().get());
}

// Sets a flag when destroyed, a little late: what a closure holding a
// download handle does when it goes.
class SlowToDestroy {
public:
    explicit SlowToDestroy(std::atomic<bool>& destroyed) : destroyed_(destroyed) {}
    SlowToDestroy(const SlowToDestroy&) = delete;
    SlowToDestroy& operator=(const SlowToDestroy&) = delete;
    ~SlowToDestroy() {
        // Because of the 100 ms delay, a wait that returned once the body ended, before the
        // closure was destroyed, would find the flag still false.
        std::this_thread::sleep_for(100ms);
        destroyed_ = true;
    }

private:
    std::atomic<bool>& destroyed_;
};

TEST(BackgroundTasksTest, ATaskHasEndedOnlyOnceItsClosureIsDestroyed) {
    std::atomic<bool> destroyed = false;
    BackgroundTasks tasks;
    tasks.start([held = std::make_shared<SlowToDestroy>(destroyed)](std::stop_token) {});
    ASSERT_TRUE(tasks.stopAndWait(5s));
    EXPECT_TRUE(destroyed) << "what the closure held outlived the wait for the task";
}

// Six tasks on two workers block until released. At most two ever run at once, on at most two
// threads, while running() also counts the four that wait.
TEST(BackgroundTasksTest, WorkersAreBoundedAndLaterTasksWaitForAFreeOne) {
    constexpr std::size_t kWorkers = 2;
    constexpr int kTasks = 6;
    BackgroundTasks tasks(kWorkers);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    int atOnce = 0;
    int mostAtOnce = 0;
    std::atomic<bool> release = false;
    std::atomic<int> ran = 0;
    for (int i = 0; i < kTasks; ++i) {
        EXPECT_TRUE(tasks.start([&](std::stop_token) {
            {
                const std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
                mostAtOnce = std::max(mostAtOnce, ++atOnce);
            }
            while (!release) {
                std::this_thread::sleep_for(1ms);
            }
            const std::lock_guard lock(mutex);
            --atOnce;
            ++ran;
        }));
    }
    EXPECT_EQ(tasks.running(), std::size_t{kTasks}) << "waiting tasks count as running";
    // This gives the workers time to take up tasks before release, so a third concurrent task
    // would show in mostAtOnce.
    std::this_thread::sleep_for(50ms);
    release = true;
    ASSERT_TRUE(tasks.stopAndWait(5s));
    EXPECT_EQ(ran, kTasks);
    EXPECT_LE(mostAtOnce, static_cast<int>(kWorkers));
    EXPECT_LE(threads.size(), kWorkers);
}

// Returns 0 only when every step holds. A start with no thread is refused and never runs, and a
// start once threads are back takes a worker. With threads refused again, a start is still
// accepted for that busy worker, so ran ends at 2.
int threadRefusalOutcome() {
    if (!death_test::runAsNobody()) {
        return death_test::failure("cannot drop root");
    }
    const death_test::ThreadLimit threads;
    BackgroundTasks tasks;
    std::atomic<int> ran = 0;
    threads.none();
    if (tasks.start([&](std::stop_token) { ++ran; })) {
        return death_test::failure("a task with no worker to run it was taken");
    }
    threads.usual();
    std::atomic<bool> release = false;
    if (!tasks.start([&](std::stop_token) {
            while (!release) {
                std::this_thread::sleep_for(1ms);
            }
            ++ran;
        })) {
        return death_test::failure("no worker once threads can be made again");
    }
    threads.none();
    if (!tasks.start([&](std::stop_token) { ++ran; })) {
        return death_test::failure("a refused thread dropped a task that a busy worker can run");
    }
    release = true;
    if (!tasks.stopAndWait(5s) || ran != 2) {
        return death_test::failure("the waiting task did not run on the existing worker");
    }
    return 0;
}

TEST(BackgroundTasksDeathTest, ARefusedThreadNeverTerminatesTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::_Exit passes the outcome out as the exit code without running destructors or atexit
    // handlers.
    EXPECT_EXIT(std::_Exit(threadRefusalOutcome()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace moxilo::app
