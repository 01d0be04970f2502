#include "moxilo/app/background_tasks.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <utility>

namespace moxilo::app {
namespace {

constexpr auto kShutDownBound = std::chrono::seconds(2);

}  // namespace

struct BackgroundTasks::Shared {
    struct Waiting {
        Task task;
        std::stop_token stop;
    };

    mutable std::mutex mutex;
    std::condition_variable work;   // a task waits, or the workers are to end
    std::condition_variable ended;  // a task or a worker has ended
    std::deque<Waiting> waiting;
    std::size_t running = 0;  // started and not yet ended
    std::size_t idle = 0;     // workers waiting for a task
    std::size_t workers = 0;  // workers whose loop has not returned
    bool closing = false;
    std::stop_source stop;
};

BackgroundTasks::BackgroundTasks(std::size_t maxWorkers)
    : shared_(std::make_shared<Shared>()), maxWorkers_(maxWorkers) {
    workers_.reserve(maxWorkers_);
}

BackgroundTasks::~BackgroundTasks() {
    const bool tasksEnded = stopAndWait(kShutDownBound);
    std::unique_lock lock(shared_->mutex);
    shared_->closing = true;
    shared_->work.notify_all();
    // Idle workers end at once; joining them keeps their thread-exit clean-up
    // before anything the program destroys after this.
    const bool workersEnded = tasksEnded && shared_->ended.wait_for(lock, kShutDownBound, [this] {
        return shared_->workers == 0;
    });
    lock.unlock();
    for (std::thread& worker : workers_) {
        if (workersEnded) {
            worker.join();
        } else {
            worker.detach();
        }
    }
}

bool BackgroundTasks::start(Task task) {
    std::unique_lock lock(shared_->mutex);
    shared_->waiting.push_back({std::move(task), shared_->stop.get_token()});
    ++shared_->running;
    if (shared_->waiting.size() > shared_->idle && workers_.size() < maxWorkers_) {
        try {
            workers_.emplace_back([shared = shared_] { workerLoop(shared); });
            ++shared_->workers;
        } catch (const std::system_error&) {
            if (workers_.empty()) {
                Shared::Waiting dropped = std::move(shared_->waiting.back());
                shared_->waiting.pop_back();
                --shared_->running;
                lock.unlock();  // the closure is destroyed outside the lock
                return false;
            }
        }
    }
    shared_->work.notify_one();
    return true;
}

bool BackgroundTasks::stopAndWait(std::chrono::milliseconds bound) {
    std::unique_lock lock(shared_->mutex);
    shared_->stop.request_stop();
    const bool allEnded =
        shared_->ended.wait_for(lock, bound, [this] { return shared_->running == 0; });
    shared_->stop = std::stop_source();  // later tasks start unstopped
    return allEnded;
}

std::size_t BackgroundTasks::running() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->running;
}

void BackgroundTasks::workerLoop(const std::shared_ptr<Shared>& shared) {
    std::unique_lock lock(shared->mutex);
    while (true) {
        ++shared->idle;
        shared->work.wait(lock, [&] { return shared->closing || !shared->waiting.empty(); });
        --shared->idle;
        if (shared->waiting.empty()) {
            break;  // closing, and nothing left to run
        }
        Shared::Waiting next = std::move(shared->waiting.front());
        shared->waiting.pop_front();
        lock.unlock();
        next.task(std::move(next.stop));
        // What the closure holds (downloads, pictures, mailboxes) goes before
        // the task counts as ended, so nothing of it outlives a shut-down
        // that waited for the task.
        next.task = nullptr;
        lock.lock();
        --shared->running;
        shared->ended.notify_all();
    }
    --shared->workers;
    shared->ended.notify_all();
}

}  // namespace moxilo::app
