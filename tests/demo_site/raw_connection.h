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

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace moxilo::demo_site {

class RawConnection {
public:
    explicit RawConnection(int port) : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        const timeval timeout{2, 0};
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        setsockopt(socket_, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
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
