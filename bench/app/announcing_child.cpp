/*
 * Starts a child with its standard output on a close-on-exec pipe, then reads that pipe until a
 * whole first line arrives or a deadline passes. The deadline is fixed before the pipe is made, so
 * start-up time counts against the bound. The parent drops its own write end right after the
 * start. The child's copy is then the only writer, so a child that exits makes read return zero
 * instead of blocking.
 */
#include "announcing_child.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>

#include "moxilo/loopback/socket.h"

namespace moxilo::bench {
namespace {

// The first line written to `from`; empty when none comes whole by `deadline`.
std::string readFirstLine(const loopback::Socket& from,
                          std::chrono::steady_clock::time_point deadline) {
    std::string text;
    std::array<char, 256> buffer{};
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{.fd = from.get(), .events = POLLIN, .revents = 0};
        // The time left is recomputed each round, so partial reads share one deadline; a timeout,
        // a poll error or no time left gives empty.
        if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0) {
            return {};
        }
        const ssize_t got = read(from.get(), buffer.data(), buffer.size());
        // Zero means every write end is closed: the child ended or closed its output before a
        // whole line.
        if (got <= 0) {
            return {};
        }
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    // Bytes after the first newline are dropped.
    return text.substr(0, text.find('\n'));
}

}  // namespace

std::optional<AnnouncingChild> startAndReadFirstLine(std::span<const std::string> arguments,
                                                     std::span<const std::string> environment,
                                                     std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    std::array<int, 2> ends{};
    if (pipe2(ends.data(), O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const loopback::Socket readEnd(ends[0]);
    loopback::Socket writeEnd(ends[1]);
    std::optional<ChildProcess> child = ChildProcess::start(
        arguments, {.environment = environment, .standardOutput = writeEnd.get(), .quiet = true});
    writeEnd = loopback::Socket();  // the line arrives only through the child's copy
    if (!child) {
        return std::nullopt;
    }
    std::string line = readFirstLine(readEnd, deadline);
    // A child whose first line is empty counts as one that said nothing.
    if (line.empty()) {
        return std::nullopt;
    }
    return AnnouncingChild{std::move(*child), std::move(line)};
}

}  // namespace moxilo::bench
