#pragma once
// cpp-httplib's task queue for accepted connections: a fixed number of workers
// and a bounded number of connections waiting for one. The library's own pool
// (0.11.4) queues without bound and, when it shuts down, serves every waiting
// connection first, so a few slow clients could hold the site for hours.

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace moxilo::demo_site {

class ConnectionPool final : public httplib::TaskQueue {
public:
    // What the job running on the calling thread is to do. The library hands
    // the pool opaque jobs, so a job asks here (currentJob) instead of being told.
    struct JobTerms {
        // False: release the connection unserved, because the pool was full
        // when it came or is shutting down.
        bool serve = true;
        // When the job was queued, just after its connection was accepted.
        std::chrono::steady_clock::time_point queuedAt;
    };

    ConnectionPool(std::size_t workers, std::size_t maxWaiting);
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;
    ~ConnectionPool() override;

    // Runs `job` at once on the calling thread, unserved, when every worker is
    // busy and `maxWaiting` jobs wait already.
    void enqueue(std::function<void()> job) override;
    // Runs every waiting job unserved, then waits for the workers' jobs to end.
    void shutdown() override;

    [[nodiscard]] static const JobTerms& currentJob();

private:
    struct QueuedJob {
        std::function<void()> run;
        std::chrono::steady_clock::time_point queuedAt;
    };

    static void run(QueuedJob& job, bool serve);
    void work();

    const std::size_t maxAdmitted_;  // served and waiting together
    std::size_t admitted_ = 0;
    bool stopping_ = false;
    std::deque<QueuedJob> waiting_;
    std::mutex mutex_;
    std::condition_variable jobOrStop_;
    std::vector<std::thread> workers_;
};

}  // namespace moxilo::demo_site
