#pragma once
// One accepted connection as cpp-httplib reads and writes it, with every
// request head read within a RequestHeadBudget.

#include "request_head_budget.h"

#include <httplib.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <string>

namespace moxilo::demo_site {

class BudgetedSocketStream final : public httplib::Stream {
public:
    // Does not own `socket`.
    BudgetedSocketStream(socket_t socket, std::chrono::microseconds readTimeout,
                         std::chrono::microseconds writeTimeout);

    // The next bytes read begin a new request head.
    void startRequest() { budget_ = {}; }
    [[nodiscard]] bool headRefused() const { return budget_.exceeded(); }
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
    RequestHeadBudget budget_;
    std::array<char, 4096> buffer_{};
    std::size_t next_ = 0;
    std::size_t end_ = 0;
};

// Whether `socket` has `events` (poll's) within `timeout`.
[[nodiscard]] bool socketReady(socket_t socket, short events, std::chrono::milliseconds timeout);

}  // namespace moxilo::demo_site
