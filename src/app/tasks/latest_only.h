#pragma once
// Work of which only the latest request counts: each start stops the work it
// overtakes, runs the new work on a worker so the window never freezes, and
// hands its result to the interface thread, where it is delivered only while
// no later start or cancel has come. A catalogue load, a face preview and the
// reading of a user's picture each keep one.

#include <QObject>

#include <cstdint>
#include <memory>
#include <stop_token>
#include <utility>

#include "moxilo/app/background_tasks.h"
#include "tasks/interface_mailbox.h"

namespace moxilo::app {

// Stops when either of two tokens does: work ends at the start that overtakes
// it and at shut-down alike.
class EitherStop {
public:
    EitherStop(const std::stop_token& first, const std::stop_token& second)
        : onFirst_(first, Request{&source_}), onSecond_(second, Request{&source_}) {}

    [[nodiscard]] std::stop_token token() const { return source_.get_token(); }

private:
    struct Request {
        std::stop_source* source;
        void operator()() const { source->request_stop(); }
    };
    std::stop_source source_;  // before the callbacks, which use it
    std::stop_callback<Request> onFirst_;
    std::stop_callback<Request> onSecond_;
};

template <typename Result>
class LatestOnly {
public:
    // Created on the interface thread, where results are delivered.
    explicit LatestOnly(BackgroundTasks& tasks)
        : tasks_(tasks), mailbox_(std::make_shared<InterfaceMailbox>(&receiver_)) {}
    ~LatestOnly() {
        cancel();
        mailbox_->close();
    }
    LatestOnly(const LatestOnly&) = delete;
    LatestOnly& operator=(const LatestOnly&) = delete;

    // Stops the work before, runs `work(stop)` -> Result on a worker (here
    // when no worker can be had, rather than not at all) and calls
    // `deliver(Result)` on the interface thread if nothing has overtaken it;
    // `ended()` follows there for every work that ends, overtaken or not,
    // while this object lives. All are copied; `deliver` and `ended` may use
    // only what outlives this object.
    template <typename Work, typename Deliver, typename Ended = void (*)()>
    void start(
        Work work, Deliver deliver, Ended ended = [] {}) {
        if (!startOnWorker(work, deliver, ended)) {
            deliver(work(stop_.get_token()));
            ended();
        }
    }

    // As start, for work too long to run where it would freeze the window:
    // false when no worker can be had, and then nothing runs or is delivered.
    template <typename Work, typename Deliver, typename Ended = void (*)()>
    bool startOnWorker(
        Work work, Deliver deliver, Ended ended = [] {}) {
        cancel();
        const std::uint64_t request = latest_;
        stop_ = std::stop_source();
        // `this` is used only in what the mailbox delivers, which never outlives it.
        return tasks_.start([this, request, work, deliver, ended, overtaken = stop_.get_token(),
                             mailbox = mailbox_](const std::stop_token& shutDown) mutable {
            const EitherStop stop(overtaken, shutDown);
            Result result = work(stop.token());
            mailbox->post([this, request, deliver = std::move(deliver), ended = std::move(ended),
                           result = std::move(result)]() mutable {
                if (request == latest_) {
                    deliver(std::move(result));
                }
                ended();
            });
        });
    }

    // The running work stops, and its result, should it still arrive, is not delivered.
    void cancel() {
        ++latest_;
        stop_.request_stop();
    }

private:
    BackgroundTasks& tasks_;
    QObject receiver_;  // results queued for it are dropped with it
    SharedMailbox mailbox_;
    std::uint64_t latest_ = 0;
    std::stop_source stop_;  // the latest work's: the next start or cancel requests it
};

}  // namespace moxilo::app
