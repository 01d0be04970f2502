/*
 * Serves each accepted connection through a BudgetedSocketStream, once the ConnectionPool's terms
 * say the job is to be served. Requests on one connection are handled in turn, within the
 * library's keep-alive count and idle time. Each request gets deadlines restarted by startRequest.
 * A refused head, a late request or a refused body ends the connection, and its remaining input is
 * drained for a while before the socket closes.
 */
#include "bounded_server.h"

#include "budgeted_socket_stream.h"
#include "connection_pool.h"
#include "request_body_rule.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>

namespace moxilo::demo_site {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;

// A refused client may still be sending: what it sent is read and dropped for
// a while, so that the refusal reaches it instead of a connection reset.
constexpr std::size_t kMaxDrainedBytes = 1024 * 1024;
constexpr auto kMaxDrainTime = 1s;
constexpr auto kDrainIdleTime = 100ms;

// Closing the write side first lets the response end. Reading then stops at end of input, a failed
// read, 1 MB dropped, 1 s passed, 100 ms without data, or the server's stop.
void drainBeforeClosing(socket_t socket, const StopCheck& stopping) {
    shutdown(socket, SHUT_WR);
    const auto deadline = steady_clock::now() + kMaxDrainTime;
    std::array<char, 4096> dropped{};
    std::size_t drained = 0;
    while (drained < kMaxDrainedBytes && steady_clock::now() < deadline &&
           socketReadyBefore(socket, POLLIN,
                             std::min(steady_clock::now() + kDrainIdleTime, deadline), stopping)) {
        const ssize_t received = recv(socket, dropped.data(), dropped.size(), 0);
        if (received <= 0) {
            return;
        }
        drained += static_cast<std::size_t>(received);
    }
}

}  // namespace

BoundedServer::BoundedServer(const ServerLimits& limits) : limits_(limits) {
    // The library takes ownership of the queue it is given.
    new_task_queue = [limits] {
        return std::make_unique<ConnectionPool>(limits.workers, limits.maxWaitingConnections)
            .release();
    };
    // Handled sends the refusal status without calling any route; Unhandled lets routing go on.
    set_pre_routing_handler([maxRequestBody = limits.maxRequestBody](
                                const httplib::Request& request, httplib::Response& response) {
        if (const auto status = bodyRefusalStatus(request, maxRequestBody)) {
            response.status = *status;
            return HandlerResponse::Handled;
        }
        return HandlerResponse::Unhandled;
    });
}

bool BoundedServer::process_and_close_socket(socket_t socket) {
    const ConnectionPool::JobTerms& job = ConnectionPool::currentJob();
    // A job the pool runs unserved, because the pool was full or stopping, closes the socket
    // unread and reports nothing served.
    if (!job.serve) {
        close(socket);
        return false;
    }
    const StopCheck stopCheck = [this] { return stopping(); };
    BudgetedSocketStream stream(socket,
                                seconds(read_timeout_sec_) + microseconds(read_timeout_usec_),
                                seconds(write_timeout_sec_) + microseconds(write_timeout_usec_),
                                limits_.deadlines, stopCheck);
    // The first request's deadlines run from when the job was queued, so time spent waiting for a
    // worker counts against them.
    stream.startRequest(job.queuedAt);
    // Between requests the client has the keep-alive time to begin the next one, but never past
    // its head deadline. Bytes already buffered from a pipelined request count as arrived without
    // any wait.
    const auto nextRequestArrives = [&] {
        const auto idleEnd =
            std::min(steady_clock::now() + seconds(keep_alive_timeout_sec_), stream.headDeadline());
        return stream.hasBufferedInput() || socketReadyBefore(socket, POLLIN, idleEnd, stopCheck);
    };

    bool served = false;
    bool refused = false;
    // left == 1 tells process_request that this is the connection's last request.
    for (std::size_t left = keep_alive_max_count_; left > 0 && !refused && nextRequestArrives();
         --left) {
        bool connectionClosed = false;
        bool bodyRefused = false;
        served =
            process_request(stream, left == 1, connectionClosed, [&](httplib::Request& request) {
                // The refusal leaves the body unread: the connection ends, and the response says
                // so.
                if (bodyRefusalStatus(request, limits_.maxRequestBody)) {
                    bodyRefused = true;
                    request.headers.erase("Connection");
                    request.set_header("Connection", "close");
                }
            });
        // A refusal by the stream or by body size ends the loop after this response, even when the
        // library would keep the connection open.
        refused = stream.requestRefused() || bodyRefused;
        if (!served || connectionClosed) {
            break;
        }
        stream.startRequest(steady_clock::now());
    }
    if (refused) {
        drainBeforeClosing(socket, stopCheck);
    }
    shutdown(socket, SHUT_RDWR);
    close(socket);
    return served;
}

}  // namespace moxilo::demo_site
