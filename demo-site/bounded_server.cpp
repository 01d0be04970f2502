#include "bounded_server.h"

#include "budgeted_socket_stream.h"
#include "request_body_rule.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>

namespace moxilo::demo_site {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
using std::chrono::seconds;

// How often a connection waiting for its next request looks whether the server stops.
constexpr auto kStopCheckInterval = 50ms;
// A refused client may still be sending: what it sent is read and dropped for
// a while, so that the refusal reaches it instead of a connection reset.
constexpr std::size_t kMaxDrainedBytes = 1024 * 1024;
constexpr auto kMaxDrainTime = 1s;
constexpr auto kDrainIdleTime = 100ms;

void drainBeforeClosing(socket_t socket) {
    shutdown(socket, SHUT_WR);
    const auto deadline = std::chrono::steady_clock::now() + kMaxDrainTime;
    std::array<char, 4096> dropped{};
    std::size_t drained = 0;
    while (drained < kMaxDrainedBytes && std::chrono::steady_clock::now() < deadline &&
           socketReady(socket, POLLIN, kDrainIdleTime)) {
        const ssize_t received = recv(socket, dropped.data(), dropped.size(), 0);
        if (received <= 0) {
            return;
        }
        drained += static_cast<std::size_t>(received);
    }
}

}  // namespace

BoundedServer::BoundedServer(std::size_t maxRequestBody) : maxRequestBody_(maxRequestBody) {
    set_pre_routing_handler(
        [maxRequestBody](const httplib::Request& request, httplib::Response& response) {
            if (const auto status = bodyRefusalStatus(request, maxRequestBody)) {
                response.status = *status;
                return HandlerResponse::Handled;
            }
            return HandlerResponse::Unhandled;
        });
}

bool BoundedServer::process_and_close_socket(socket_t socket) {
    BudgetedSocketStream stream(socket,
                                seconds(read_timeout_sec_) + microseconds(read_timeout_usec_),
                                seconds(write_timeout_sec_) + microseconds(write_timeout_usec_));
    const auto nextRequestArrives = [&] {
        const auto deadline = std::chrono::steady_clock::now() + seconds(keep_alive_timeout_sec_);
        while (svr_sock_ != INVALID_SOCKET && std::chrono::steady_clock::now() < deadline) {
            if (stream.hasBufferedInput() || socketReady(socket, POLLIN, kStopCheckInterval)) {
                return true;
            }
        }
        return false;
    };

    bool served = false;
    bool refused = false;
    for (std::size_t left = keep_alive_max_count_; left > 0 && !refused && nextRequestArrives();
         --left) {
        stream.startRequest();
        bool connectionClosed = false;
        bool bodyRefused = false;
        served =
            process_request(stream, left == 1, connectionClosed, [&](httplib::Request& request) {
                // The refusal leaves the body unread: the connection ends, and the response says
                // so.
                if (bodyRefusalStatus(request, maxRequestBody_)) {
                    bodyRefused = true;
                    request.headers.erase("Connection");
                    request.set_header("Connection", "close");
                }
            });
        refused = stream.headRefused() || bodyRefused;
        if (!served || connectionClosed) {
            break;
        }
    }
    if (refused) {
        drainBeforeClosing(socket);
    }
    shutdown(socket, SHUT_RDWR);
    close(socket);
    return served;
}

}  // namespace moxilo::demo_site
