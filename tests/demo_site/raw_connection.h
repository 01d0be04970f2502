#pragma once
// A client socket that writes raw bytes to a demo site, each call bounded by
// socket timeouts: for requests that a well-behaved HTTP client never sends.

#include "demo_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace moxilo::demo_site {

class RawConnection {
public:
    // A `receiveBuffer` of 0 leaves the system's own, which grows as the
    // connection is read.
    explicit RawConnection(int port, int receiveBuffer = 0)
        : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        const timeval timeout{2, 0};
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        if (receiveBuffer > 0) {
            setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, kLoopbackAddress, &address.sin_addr);
        connected_ =
            connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        EXPECT_TRUE(connected_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    ~RawConnection() { close(socket_); }

    // False once the server stops taking bytes: closed, reset, or not reading.
    bool send(std::string_view bytes) {
        while (connected_ && !bytes.empty()) {
            const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0) {
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        }
        return connected_;
    }

    // What the server takes of `bytes` now, without waiting for it to read.
    std::size_t sendWithoutWaiting(std::string_view bytes) {
        const ssize_t sent =
            connected_ ? ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT)
                       : -1;
        return sent > 0 ? static_cast<std::size_t>(sent) : 0;
    }

    // Up to `maxBytes` of what has arrived, without waiting for more; the
    // number of bytes read. Notes whether the server has closed (or reset)
    // the connection.
    std::size_t receiveWithoutWaiting(std::size_t maxBytes) {
        std::array<char, 4096> buffer{};
        std::size_t received = 0;
        while (received < maxBytes && !closedByServer_) {
            const ssize_t count = recv(socket_, buffer.data(),
                                       std::min(buffer.size(), maxBytes - received), MSG_DONTWAIT);
            if (count > 0) {
                received += static_cast<std::size_t>(count);
                continue;
            }
            closedByServer_ = count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
            break;
        }
        return received;
    }

    // Everything until the server closes the connection; cut short by the
    // socket timeout when it does not.
    std::string receiveUntilClosed() {
        std::string received;
        std::array<char, 4096> buffer{};
        ssize_t count = 0;
        while (received.size() < kMaxReceived &&
               (count = recv(socket_, buffer.data(), buffer.size(), 0)) > 0) {
            received.append(buffer.data(), static_cast<std::size_t>(count));
        }
        closedByServer_ = count == 0;
        return received;
    }
    [[nodiscard]] bool closedByServer() const { return closedByServer_; }

    // One whole response with a Content-Length, the connection left open;
    // empty when none arrives within the socket timeout.
    std::string receiveResponse() {
        std::string received;
        std::size_t wanted = std::string::npos;
        std::array<char, 4096> buffer{};
        while (received.size() < std::min(wanted, kMaxReceived)) {
            const ssize_t count = recv(socket_, buffer.data(), buffer.size(), 0);
            if (count <= 0) {
                return {};
            }
            received.append(buffer.data(), static_cast<std::size_t>(count));
            const std::size_t headEnd = received.find("\r\n\r\n");
            const std::size_t length = received.find("Content-Length: ");
            if (headEnd != std::string::npos && length < headEnd) {
                wanted = headEnd + 4 + std::stoul(received.substr(length + 16));
            }
        }
        return received;
    }

    // Whether the server sends something or closes the connection within `wait`.
    bool answersWithin(std::chrono::milliseconds wait) const {
        pollfd watched{socket_, POLLIN, 0};
        return poll(&watched, 1, static_cast<int>(wait.count())) > 0;
    }

private:
    static constexpr std::size_t kMaxReceived = 4 << 20;
    int socket_;
    bool connected_ = false;
    bool closedByServer_ = false;
};

}  // namespace moxilo::demo_site
