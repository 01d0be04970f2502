/*
 * Runs a small HTTP/1.1 server on loopback for tests. An acceptor thread polls the listening
 * socket and starts one thread per accepted connection, up to a cap. Each connection thread reads
 * whole requests by their Content-Length, records each request under `mutex_`, asks the handler
 * for a `Reply` and writes it out, optionally paced or followed by generated filler. It then keeps
 * the connection, closes it, resets it or stalls it as the reply's ending says. `stop_` is passed
 * to every wait so that the destructor can wake all threads and join them.
 */
#include "moxilo/loopback/http_test_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace moxilo::loopback {
namespace {

// Bounds that keep a misbehaving client from holding the server or its memory.
constexpr std::size_t kMaxHeadBytes = std::size_t{1} << 20;
// A request whose Content-Length is above 16 MiB is refused before any of its body is read.
constexpr std::size_t kMaxRequestBodyBytes = std::size_t{16} << 20;
// Accepted sockets beyond this many live connection threads are counted but not served.
constexpr std::size_t kMaxConnections = 256;
// `readRequest` gives up after 10 s with no incoming bytes.
constexpr std::chrono::milliseconds kIdleLimit{10'000};
// A stalled reply holds its connection for at most 60 s.
constexpr std::chrono::milliseconds kStallLimit{60'000};
// Upper bound on each wait in the accept loop and the stall loop.
constexpr std::chrono::milliseconds kAcceptPoll{1'000};
// 256 KiB of repeated pattern is built once per reply and sent again and again as filler.
constexpr std::size_t kFillerChunkBytes = std::size_t{256} << 10;
constexpr std::string_view kHeadEnd = "\r\n\r\n";

// Lowers only ASCII letters, so bytes of 0x80 and above pass through unchanged.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The Content-Length of a request head; 0 without one.
std::size_t contentLength(std::string_view head) {
    // The leading CR LF ties the match to the start of a header line, so a name that merely ends
    // in "content-length:" does not match.
    constexpr std::string_view kName = "\r\ncontent-length:";
    std::string lower(head);
    std::transform(lower.begin(), lower.end(), lower.begin(), lowerAscii);
    const std::size_t at = lower.find(kName);
    if (at == std::string::npos) {
        return 0;
    }
    std::string_view value = std::string_view(lower).substr(at + kName.size());
    // The `min` keeps `remove_prefix` in range when the value is empty or all spaces, because
    // `find_first_not_of` then returns npos.
    value.remove_prefix(std::min(value.find_first_not_of(' '), value.size()));
    std::size_t length = 0;
    // Parsing stops at the first non-digit, so "12\r\nHost: ..." gives 12. With no digits, or a
    // value too large for `size_t`, `from_chars` leaves `length` at 0.
    std::from_chars(value.data(), value.data() + value.size(), length);
    return length;
}

// Reads one whole request (head and body) into `request`; bytes after it stay in `pending`.
bool readRequest(const Socket& connection, const WakePipe& stop, std::string& pending,
                 std::string& request) {
    std::array<char, 64 * 1024> buffer{};
    while (true) {
        // Bytes left in `pending` are checked before any `recv`, so a pipelined request that
        // arrived with the previous one is served without waiting.
        const std::size_t headEnd = pending.find(kHeadEnd);
        if (headEnd != std::string::npos) {
            const std::size_t bodyLength =
                contentLength(std::string_view(pending).substr(0, headEnd));
            // For example, a head ending at offset 40 with Content-Length 5 gives 40 + 4 + 5 = 49
            // bytes.
            const std::size_t total = headEnd + kHeadEnd.size() + bodyLength;
            // The size is checked as soon as the head is complete, so an oversized request is
            // refused before its body is read.
            if (bodyLength > kMaxRequestBodyBytes) {
                return false;
            }
            if (pending.size() >= total) {
                request = pending.substr(0, total);
                pending.erase(0, total);
                return true;
            }
        } else if (pending.size() > kMaxHeadBytes) {
            return false;
        }
        if (waitFor(connection, stop, kIdleLimit) != WaitResult::ready) {
            return false;
        }
        const ssize_t received = ::recv(connection.get(), buffer.data(), buffer.size(), 0);
        // A return of 0 means the client closed the connection, and a negative return is an error;
        // either way any partial request is dropped.
        if (received <= 0) {
            return false;
        }
        pending.append(buffer.data(), static_cast<std::size_t>(received));
    }
}

// Keeps a stalled connection open until the server stops or the client gives up.
void holdUntilStoppedOrClosed(const Socket& connection, const WakePipe& stop) {
    const auto deadline = std::chrono::steady_clock::now() + kStallLimit;
    std::array<char, 4096> discard{};
    // Each round waits up to `kAcceptPoll` and ends the hold on stop. Readable data is then read
    // and thrown away, and a `recv` of 0 or less means the client closed.
    while (std::chrono::steady_clock::now() < deadline &&
           waitFor(connection, stop, kAcceptPoll) != WaitResult::stopped) {
        if (waitFor(connection, stop, std::chrono::milliseconds{0}) == WaitResult::ready &&
            ::recv(connection.get(), discard.data(), discard.size(), 0) <= 0) {
            return;
        }
    }
}

}  // namespace

Reply Reply::ok(std::string body, std::string_view headerLines) {
    return withStatus("HTTP/1.1 200 OK", headerLines, std::move(body));
}

// The Content-Length covers only `body`, not filler. Each of `headerLines` must already end in CR
// LF. A body of "hi" ends the head with "Content-Length: 2\r\n\r\n".
Reply Reply::withStatus(std::string_view statusLine, std::string_view headerLines,
                        std::string body) {
    Reply reply;
    reply.head = std::string(statusLine) + "\r\n" + std::string(headerLines) +
                 "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    reply.body = std::move(body);
    return reply;
}

// The members start in declaration order, and `acceptor_` is declared last, so its thread starts
// only after the handler, the listener, the stop pipe and the port are in place.
HttpTestServer::HttpTestServer(Handler handler, std::uint16_t port)
    : handler_(std::move(handler)),
      listener_(listenOnLoopback(port)),
      port_(localPort(listener_)),
      acceptor_([this] { acceptConnections(); }) {}

// The stop signal comes first so that every wait wakes. The acceptor is joined before the list is
// walked, because the acceptor removes entries from it.
HttpTestServer::~HttpTestServer() {
    stop_.signal();
    acceptor_.join();
    for (Connection& connection : connections_) {
        connection.thread.join();
    }
}

std::string HttpTestServer::url(std::string_view pathAndQuery) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(pathAndQuery);
}

// The copy is taken under the lock because connection threads append to `requests_` at the same
// time.
std::vector<std::string> HttpTestServer::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

// The port is read from a socket bound for this call alone.
std::uint16_t HttpTestServer::unusedPort() {
    return localPort(bindLoopback());
}

void HttpTestServer::acceptConnections() {
    while (!stop_.signalled()) {
        if (waitFor(listener_, stop_, kAcceptPoll) != WaitResult::ready) {
            continue;
        }
        // A failed accept gives an invalid socket, which is only counted when it is valid and is
        // otherwise skipped.
        Socket accepted(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        // Finished threads are joined before their entries are erased, because destroying a
        // joinable `std::thread` terminates the program. This cleanup runs only after the listener
        // has been ready.
        connections_.remove_if([](Connection& connection) {
            if (connection.finished) {
                connection.thread.join();
            }
            return connection.finished.load();
        });
        if (accepted.valid()) {
            // The counter includes connections that are then turned away by the cap.
            ++connectionsAccepted_;
            // The head and the body go out in separate writes: without this, the body's last
            // piece waits for the client's delayed acknowledgement (about 40 ms).
            const int noDelay = 1;
            ::setsockopt(accepted.get(), IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        }
        if (accepted.valid() && connections_.size() < kMaxConnections) {
            // A `std::list` keeps this reference valid while other entries are erased by the
            // cleanup.
            Connection& connection = connections_.emplace_back();
            connection.thread =
                std::thread([this, &connection, socket = std::move(accepted)]() mutable {
                    serveConnection(std::move(socket));
                    ++connectionsEnded_;
                    connection.finished = true;
                });
        }
    }
}

// `pending` lives for the whole connection, so bytes read past one request start the next one.
void HttpTestServer::serveConnection(Socket connection) {
    std::string pending;
    std::string request;
    while (readRequest(connection, stop_, pending, request)) {
        {
            const std::lock_guard lock(mutex_);
            // The request is recorded before the handler runs, so `requests()` shows it even if
            // the handler blocks.
            requests_.push_back(request);
        }
        const Reply reply = handler_(request);
        if (!sendReply(connection, reply)) {
            return;
        }
        switch (reply.ending) {
            case Reply::Ending::keepOpen:
                continue;
            case Reply::Ending::close:
                return;
            case Reply::Ending::reset:
                connection.abortOnClose();
                return;
            case Reply::Ending::stall:
                holdUntilStoppedOrClosed(connection, stop_);
                return;
        }
    }
}

// The head always goes out in one write. Only the body and the filler are paced.
bool HttpTestServer::sendReply(const Socket& connection, const Reply& reply) const {
    if (!connection.sendAll(reply.head) || !sendPaced(connection, reply.body, reply)) {
        return false;
    }
    if (reply.fillerBytes == 0 || reply.fillerPattern.empty()) {
        return true;
    }
    // Whole patterns per chunk, so the pattern runs on unbroken from chunk to chunk.
    const std::size_t patterns =
        std::max<std::size_t>(1, kFillerChunkBytes / reply.fillerPattern.size());
    std::string chunk;
    chunk.reserve(patterns * reply.fillerPattern.size());
    for (std::size_t i = 0; i < patterns; ++i) {
        chunk.append(reply.fillerPattern);
    }
    for (std::size_t left = reply.fillerBytes; left > 0;) {
        const std::size_t piece = std::min(left, chunk.size());
        if (!sendPaced(connection, std::string_view(chunk).substr(0, piece), reply)) {
            return false;
        }
        left -= piece;
    }
    return true;
}

bool HttpTestServer::sendPaced(const Socket& connection, std::string_view bytes,
                               const Reply& reply) const {
    if (reply.tricklePause.count() == 0) {
        return connection.sendAll(bytes);
    }
    // A `trickleBytes` of 0 is treated as 1. For example, 10 bytes at 4 per step go out as 4, 4
    // and 2, since `substr` clamps the last piece.
    const std::size_t step = std::max<std::size_t>(1, reply.trickleBytes);
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        // The pause comes before every piece, the first included. A stop during the pause ends the
        // reply with false.
        if (!pauseUnlessStopped(stop_, reply.tricklePause) ||
            !connection.sendAll(bytes.substr(at, step))) {
            return false;
        }
    }
    return true;
}

}  // namespace moxilo::loopback
