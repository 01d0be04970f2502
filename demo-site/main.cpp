// moxilo-demo-site: the face catalogue that `./moxilo demo` browses offline.

#include "demo_server.h"
#include "options.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <iostream>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr int kBadCommandLine = 2;

// Stops the server once standard input reaches its end (or fails), so that a
// site started by the program ends with it, even when the program is killed.
// Polls with a timeout so that the thread can always be joined.
class StdinEndWatch {
public:
    explicit StdinEndWatch(moxilo::demo_site::DemoServer& server)
        : thread_([this, &server] { watch(server); }) {}
    StdinEndWatch(const StdinEndWatch&) = delete;
    StdinEndWatch& operator=(const StdinEndWatch&) = delete;
    ~StdinEndWatch() {
        done_ = true;
        thread_.join();
    }

private:
    void watch(moxilo::demo_site::DemoServer& server) {
        constexpr int kPollMs = 200;
        char buffer[512];
        while (!done_) {
            pollfd input{STDIN_FILENO, POLLIN, 0};
            if (poll(&input, 1, kPollMs) <= 0) {
                continue;
            }
            const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
            if (count == 0 || (count < 0 && errno != EINTR)) {
                break;
            }
        }
        // stop() reaches only a server that is serving.
        while (!done_ && !server.running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        server.stop();
    }

    std::atomic<bool> done_ = false;
    std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
    using namespace moxilo::demo_site;
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const ParsedOptions parsed = parseOptions(arguments);
    if (!parsed.error.empty()) {
        std::cerr << "moxilo-demo-site: " << parsed.error << "\n\n" << usage();
        return kBadCommandLine;
    }
    if (parsed.options.showHelp) {
        std::cout << usage();
        return 0;
    }

    DemoServer server(parsed.options.charset, parsed.options.deadlines);
    const BindResult bound = server.bind(parsed.options.port);
    if (bound.error == std::errc::address_in_use) {
        std::cerr << "moxilo-demo-site: port " << bound.port << " on " << kLoopbackAddress
                  << " is already in use (is a demo site running already?); choose another "
                     "with --port N\n";
        return 1;
    }
    if (bound.error) {
        std::cerr << "moxilo-demo-site: cannot listen on " << kLoopbackAddress << ":" << bound.port
                  << ": " << bound.error.message() << "\n";
        return 1;
    }
    std::cout << "moxilo-demo-site: serving http://" << kLoopbackAddress << ":" << bound.port
              << " (listing pages: " << listingCharsetName(parsed.options.charset) << ")"
              << std::endl;
    std::optional<StdinEndWatch> stdinEndWatch;
    if (parsed.options.stopWhenStdinCloses) {
        stdinEndWatch.emplace(server);
    }
    server.run();
    return 0;
}
