/*
 * Bounded task queue for the library. enqueue admits a job while served and waiting jobs stay
 * under maxAdmitted_, and otherwise runs it at once, unserved, on the caller's thread. Workers
 * take waiting jobs in order and run them served; each job learns which through currentJob, a
 * thread-local pointer set only while it runs. shutdown runs the waiting jobs unserved, then joins
 * the workers; a second call finds nothing to drop and no worker to join.
 */
#include "connection_pool.h"

#include <utility>

namespace moxilo::demo_site {
namespace {

// The terms of the job running on this thread, if any.
thread_local const ConnectionPool::JobTerms* currentTerms = nullptr;

}  // namespace

ConnectionPool::ConnectionPool(std::size_t workers, std::size_t maxWaiting)
    : maxAdmitted_(workers + maxWaiting) {
    workers_.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) {
        workers_.emplace_back([this] { work(); });
    }
}

ConnectionPool::~ConnectionPool() {
    shutdown();
}

void ConnectionPool::enqueue(std::function<void()> job) {
    QueuedJob queued{std::move(job), std::chrono::steady_clock::now()};
    std::unique_lock lock(mutex_);
    // With 8 workers and 16 waiting, maxAdmitted_ is 24, and a 25th connection runs unserved.
    // admitted_ drops only when a worker's job ends, so jobs being served count too.
    if (stopping_ || admitted_ == maxAdmitted_) {
        lock.unlock();
        run(queued, false);
        return;
    }
    ++admitted_;
    waiting_.push_back(std::move(queued));
    lock.unlock();
    jobOrStop_.notify_one();
}

void ConnectionPool::shutdown() {
    std::deque<QueuedJob> dropped;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(waiting_);
    }
    jobOrStop_.notify_all();
    for (QueuedJob& job : dropped) {
        run(job, false);
    }
    for (std::thread& worker : workers_) {
        if (worker.joinable()) {
            worker.join();
        }
    }
}

const ConnectionPool::JobTerms& ConnectionPool::currentJob() {
    // A connection handed over outside the pool is not served at all.
    static const JobTerms noJob{false, {}};
    return currentTerms != nullptr ? *currentTerms : noJob;
}

void ConnectionPool::run(QueuedJob& job, bool serve) {
    const JobTerms terms{serve, job.queuedAt};
    // terms lives in this call, so the pointer is valid only during job.run() and is cleared right
    // after it.
    currentTerms = &terms;
    job.run();
    currentTerms = nullptr;
}

void ConnectionPool::work() {
    for (;;) {
        QueuedJob job;
        {
            std::unique_lock lock(mutex_);
            jobOrStop_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            // Stopping empties the queue: what waits is dropped, not served.
            if (waiting_.empty()) {
                return;
            }
            job = std::move(waiting_.front());
            waiting_.pop_front();
        }
        run(job, true);
        const std::lock_guard lock(mutex_);
        --admitted_;
    }
}

}  // namespace moxilo::demo_site
