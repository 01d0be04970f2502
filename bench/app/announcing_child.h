#pragma once
// A child that says on its first line of standard output where it can be reached
// once it is ready: Xvfb's display number, the demo site's address. Waiting for
// that line replaces both a fixed address and polling for readiness.

#include <chrono>
#include <optional>
#include <span>
#include <string>

#include "child_process.h"

namespace moxilo::bench {

struct AnnouncingChild {
    ChildProcess process;
    std::string firstLine;  // without its line end
};

// Starts `arguments` (standard error to /dev/null) and waits at most `bound` for its
// first line; empty when it did not start or said nothing in time.
std::optional<AnnouncingChild> startAndReadFirstLine(std::span<const std::string> arguments,
                                                     std::span<const std::string> environment,
                                                     std::chrono::milliseconds bound);

}  // namespace moxilo::bench
