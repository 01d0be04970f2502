#pragma once
// A private Xvfb display for the benchmark's programs, ended with its holder. The root
// window is black, so a window's first paint shows as its first lit pixels.

#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace moxilo::bench {

class PrivateXServer {
public:
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    [[nodiscard]] bool ready() const { return !display_.empty(); }
    // ":N"; empty when the server did not come up.
    [[nodiscard]] const std::string& display() const { return display_; }
    // The environment for programs on this display: X11, no session bus, so that
    // nothing autolaunches a bus daemon that would outlive the run, and a data folder
    // of the run's own, so the user's library of faces is never touched.
    [[nodiscard]] std::vector<std::string> programEnvironment() const;

private:
    std::optional<ChildProcess> server_;
    std::string display_;
    std::string dataHome_;  // removed with the server; empty when none could be made
};

}  // namespace moxilo::bench
