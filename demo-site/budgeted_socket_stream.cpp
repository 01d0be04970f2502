/*
 * Adapts one socket to cpp-httplib's Stream interface with limits on every read and write. Reads
 * fill a 4 KB buffer and hand bytes on only while the RequestHeadBudget admits them. Each read
 * waits no longer than the read timeout or the current deadline: the head deadline until the
 * budget reports the head ended, then the request deadline. The first write after a read starts a
 * send deadline, and sends are non-blocking between readiness waits. Every wait goes through
 * socketReadyBefore, which polls in slices of at most 50 ms so a stopping server is noticed.
 */
#include "budgeted_socket_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace moxilo::demo_site {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

using AddressGetter = int (*)(int, sockaddr*, socklen_t*);

// If the getter fails, ip and port are left as they were; for a family other than IPv4 or IPv6, ip
// becomes empty and port is unchanged.
void describeAddress(socket_t socket, AddressGetter getAddress, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getAddress(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    std::array<char, INET6_ADDRSTRLEN> text{};
    if (address.ss_family == AF_INET) {
        sockaddr_in ipv4{};
        std::memcpy(&ipv4, &address, sizeof ipv4);
        inet_ntop(AF_INET, &ipv4.sin_addr, text.data(), text.size());
        port = ntohs(ipv4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        sockaddr_in6 ipv6{};
        std::memcpy(&ipv6, &address, sizeof ipv6);
        inet_ntop(AF_INET6, &ipv6.sin6_addr, text.data(), text.size());
        port = ntohs(ipv6.sin6_port);
    }
    ip = text.data();
}

// How long one wait lasts at most before it looks again whether the server stops.
constexpr milliseconds kStopCheckInterval{50};

// A poll interrupted by a signal is retried with the full timeout; any other poll error counts as
// not ready.
bool socketReady(socket_t socket, short events, milliseconds timeout) {
    pollfd watched{socket, events, 0};
    int ready = 0;
    do {
        ready = poll(&watched, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

}  // namespace

bool socketReadyBefore(socket_t socket, short events, steady_clock::time_point deadline,
                       const StopCheck& stopping) {
    while (!stopping()) {
        const auto now = steady_clock::now();
        // The wait is the time left, rounded up to whole milliseconds, at least zero and at most
        // 50 ms. With 120 ms left the polls last 50, 50 and 20 ms, and then false is returned.
        // With the deadline passed the wait is 0, so one poll still looks.
        const auto wait = std::min(
            std::chrono::ceil<milliseconds>(std::max(deadline - now, steady_clock::duration{})),
            kStopCheckInterval);
        if (socketReady(socket, events, wait)) {
            return true;
        }
        if (now + wait >= deadline) {
            return false;
        }
    }
    return false;
}

BudgetedSocketStream::BudgetedSocketStream(socket_t socket, std::chrono::microseconds readTimeout,
                                           std::chrono::microseconds writeTimeout,
                                           const ConnectionDeadlines& deadlines, StopCheck stopping)
    : socket_(socket),
      readTimeout_(readTimeout),
      writeTimeout_(writeTimeout),
      deadlines_(deadlines),
      stopping_(std::move(stopping)) {}

// Buffered bytes count as readable without polling, since poll cannot see them.
bool BudgetedSocketStream::is_readable() const {
    if (hasBufferedInput()) {
        return true;
    }
    return socketReadyBefore(
        socket_, POLLIN, std::min(steady_clock::now() + readTimeout_, readDeadline()), stopping_);
}

bool BudgetedSocketStream::is_writable() const {
    const auto now = steady_clock::now();
    if (sendDeadline_ && now >= *sendDeadline_) {
        return false;
    }
    const auto timeoutEnd = now + writeTimeout_;
    return socketReadyBefore(socket_, POLLOUT,
                             sendDeadline_ ? std::min(timeoutEnd, *sendDeadline_) : timeoutEnd,
                             stopping_);
}

ssize_t BudgetedSocketStream::read(char* ptr, size_t size) {
    if (size == 0) {
        return 0;
    }
    if (requestRefused()) {
        return -1;
    }
    // What is written after this read is another response, or the rest of
    // this request's answer (after "100 Continue"): it has a deadline of its own.
    sendDeadline_.reset();
    if (!hasBufferedInput()) {
        if (!is_readable()) {
            // late_ is set only when the deadline, not just the read timeout or the stop, ended
            // the wait, so requestRefused reports lateness and not an ordinary time-out.
            late_ = steady_clock::now() >= readDeadline();
            return -1;
        }
        const ssize_t received = recv(socket_, buffer_.data(), buffer_.size(), 0);
        if (received <= 0) {
            return received;
        }
        next_ = 0;
        end_ = static_cast<std::size_t>(received);
    }
    // With 10 bytes buffered and 4096 asked for, at most 10 are offered. If the budget admits 7,
    // then 7 are copied and 3 stay buffered for the next read; -1 comes only when not even the
    // first byte is admitted.
    const std::size_t offered = std::min(size, end_ - next_);
    std::size_t admitted = 0;
    while (admitted < offered && budget_.admit(buffer_[next_ + admitted])) {
        ++admitted;
    }
    if (admitted == 0) {
        return -1;  // over the head's budget
    }
    std::memcpy(ptr, buffer_.data() + next_, admitted);
    next_ += admitted;
    return static_cast<ssize_t>(admitted);
}

ssize_t BudgetedSocketStream::write(const char* ptr, size_t size) {
    // Reads reset the deadline, so every write between two reads shares the one set here.
    if (!sendDeadline_) {
        sendDeadline_ = steady_clock::now() + deadlines_.send;
    }
    // Never a blocking send: one that waits for a slow reader to make room
    // would hold the worker past the deadline and past the server's stop.
    while (is_writable()) {
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. With MSG_DONTWAIT a full send
        // buffer gives EAGAIN, which sends the loop back to wait in is_writable under the
        // deadline.
        const ssize_t sent = send(socket_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            return sent;
        }
    }
    return -1;
}

void BudgetedSocketStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    describeAddress(socket_, getpeername, ip, port);
}

void BudgetedSocketStream::get_local_ip_and_port(std::string& ip, int& port) const {
    describeAddress(socket_, getsockname, ip, port);
}

}  // namespace moxilo::demo_site
