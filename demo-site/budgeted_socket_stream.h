#pragma once
// One accepted connection as cpp-httplib reads and writes it, with every
// request head read within a RequestHeadBudget and by a deadline, and every
// wait cut short once the server stops.

#include "request_head_budget.h"

#include <httplib.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace moxilo::demo_site {

// True once the server stops: whatever a connection waits for is then given up.
using StopCheck = std::function<bool()>;

class BudgetedSocketStream final : public httplib::Stream {
public:
    // Does not own `socket`.
    BudgetedSocketStream(socket_t socket, std::chrono::microseconds readTimeout,
                         std::chrono::microseconds writeTimeout, StopCheck stopping);

    // The next bytes read begin a new request head, which must have arrived
    // whole by `headDeadline`.
    void startRequest(std::chrono::steady_clock::time_point headDeadline) {
        budget_ = {};
        headDeadline_ = headDeadline;
        headLate_ = false;
    }
    // The head went over its budget, or did not arrive by its deadline.
    [[nodiscard]] bool headRefused() const { return budget_.exceeded() || headLate_; }
    // Read but not yet handed on: the start of a request sent without waiting.
    [[nodiscard]] bool hasBufferedInput() const { return next_ != end_; }

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

private:
    socket_t socket_;
    std::chrono::microseconds readTimeout_;
    std::chrono::microseconds writeTimeout_;
    StopCheck stopping_;
    RequestHeadBudget budget_;
    std::chrono::steady_clock::time_point headDeadline_;
    bool headLate_ = false;
    std::array<char, 4096> buffer_{};
    std::size_t next_ = 0;
    std::size_t end_ = 0;
};

// Whether `socket` has `events` (poll's) before `deadline`, looking at least
// once even when the deadline has passed; false as soon as `stopping` says so.
[[nodiscard]] bool socketReadyBefore(socket_t socket, short events,
                                     std::chrono::steady_clock::time_point deadline,
                                     const StopCheck& stopping);

}  // namespace moxilo::demo_site
