#pragma once
// Work that runs off the interface thread (catalogue loads, previews) on a
// bounded set of worker threads. Nothing waits for a task while the program
// runs; at shut-down the program asks the tasks to stop and waits for them,
// with a bound.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

namespace moxilo::app {

class BackgroundTasks {
public:
    using Task = std::function<void(std::stop_token)>;

    // Enough for a load and a preview with room for ones being stopped; a
    // task beyond waits for the first worker to come free.
    static constexpr std::size_t kMaxWorkers = 8;

    explicit BackgroundTasks(std::size_t maxWorkers = kMaxWorkers);
    ~BackgroundTasks();
    BackgroundTasks(const BackgroundTasks&) = delete;
    BackgroundTasks& operator=(const BackgroundTasks&) = delete;

    // Runs the task on a free worker, starting one while fewer than the bound
    // run. When the system refuses a new thread the task waits for an existing
    // worker; false when there is none: the task is dropped without running.
    bool start(Task task);

    // Asks every task to stop, then waits until all have ended or the bound
    // has passed; true when none is left running. A task has ended once its
    // closure is destroyed. Tasks started later still run.
    bool stopAndWait(std::chrono::milliseconds bound);

    // Tasks started and not yet ended, those waiting for a worker included.
    [[nodiscard]] std::size_t running() const;

private:
    struct Shared;
    static void workerLoop(const std::shared_ptr<Shared>& shared);

    // Shared with the workers, so a task that outlives this object touches
    // nothing that has been destroyed.
    std::shared_ptr<Shared> shared_;
    std::size_t maxWorkers_;
    std::vector<std::thread> workers_;  // joined at destruction when they have ended in time
};

}  // namespace moxilo::app
