/*
 * Starts a private Xvfb that picks its own display and announces it, and makes a temporary folder
 * to serve as the XDG data home of programs run on it. Either part can fail alone: an empty
 * display_ or dataHome_ marks it. programEnvironment builds those programs' environment from both,
 * and the destructor removes the folder.
 */
#include "private_x_server.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "announcing_child.h"

namespace moxilo::bench {

PrivateXServer::PrivateXServer() {
    std::string folder = (std::filesystem::temp_directory_path() / "moxilo-bench-XXXXXX").string();
    // mkdtemp fills in the X's in place, so folder then holds the made path; on failure dataHome_
    // stays empty.
    if (::mkdtemp(folder.data()) != nullptr) {  // POSIX: <cstdlib> declares it on glibc
        dataHome_ = folder;
    }
    // Xvfb picks a free display itself and writes its number to the given descriptor.
    const std::vector<std::string> arguments = {MOXILO_BENCH_XVFB, "-displayfd", "1",
                                                "-nolisten",       "tcp",        "-br",
                                                "-screen",         "0",          "1024x768x24"};
    const std::vector<std::string> environment = environmentWith({});
    std::optional<AnnouncingChild> started =
        startAndReadFirstLine(arguments, environment, std::chrono::seconds(20));
    if (started) {
        server_ = std::move(started->process);
        // Descriptor 1 is standard output, which startAndReadFirstLine reads; a number such as 99
        // becomes ":99".
        display_ = ":" + started->firstLine;
    }
}

PrivateXServer::~PrivateXServer() {
    if (!dataHome_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dataHome_, ignored);
    }
}

std::vector<std::string> PrivateXServer::programEnvironment() const {
    const std::vector<std::string> overrides = {
        "DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb",
        "WAYLAND_DISPLAY=", "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus",
        "XDG_DATA_HOME=" + (dataHome_.empty() ? std::string("/nonexistent") : dataHome_)};
    return environmentWith(overrides);
}

}  // namespace moxilo::bench
