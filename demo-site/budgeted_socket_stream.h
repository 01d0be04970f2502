#pragma once
// One accepted connection as cpp-httplib reads and writes it, with every
// request head read within a RequestHeadBudget, every request and response
// moved by its deadline, and every wait cut short once the server stops.

#include "request_head_budget.h"

#include <httplib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace moxilo::demo_site {

// True once the server stops: whatever a connection waits for is then given up.
using StopCheck = std::function<bool()>;

// How long a client may take, so that a slow one gives up its worker: the
// library's read and write time-outs bound each wait, not a whole request.
struct ConnectionDeadlines {
    // For each request head to arrive, from the connection's accept or the
    // end of its previous request.
    std::chrono::milliseconds head;
    // For each whole request, head and body, from the same moment.
    std::chrono::milliseconds request;
    // For each response to be sent whole, from its first byte.
    std::chrono::milliseconds send;

    bool operator==(const ConnectionDeadlines&) const = default;
};

class BudgetedSocketStream final : public httplib::Stream {
public:
    // Does not own `socket`.
    BudgetedSocketStream(socket_t socket, std::chrono::microseconds readTimeout,
                         std::chrono::microseconds writeTimeout,
                         const ConnectionDeadlines& deadlines, StopCheck stopping);

    // The next bytes read begin a new request, whose deadlines run from `start`.
    void startRequest(std::chrono::steady_clock::time_point start) {
        budget_ = {};
        headDeadline_ = start + std::min(deadlines_.head, deadlines_.request);
        requestDeadline_ = start + deadlines_.request;
        late_ = false;
    }
    // When the current request's head must have arrived.
    [[nodiscard]] std::chrono::steady_clock::time_point headDeadline() const {
        return headDeadline_;
    }
    // The head went over its budget, or the head or the body did not arrive
    // by its deadline.
    [[nodiscard]] bool requestRefused() const { return budget_.exceeded() || late_; }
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
    // By when what is read next must arrive.
    [[nodiscard]] std::chrono::steady_clock::time_point readDeadline() const {
        return budget_.ended() ? requestDeadline_ : headDeadline_;
    }

    socket_t socket_;
    std::chrono::microseconds readTimeout_;
    std::chrono::microseconds writeTimeout_;
    ConnectionDeadlines deadlines_;
    StopCheck stopping_;
    RequestHeadBudget budget_;
    std::chrono::steady_clock::time_point headDeadline_;
    std::chrono::steady_clock::time_point requestDeadline_;
    bool late_ = false;
    // Set by the first write after a read: the response being sent is due then.
    std::optional<std::chrono::steady_clock::time_point> sendDeadline_;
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
