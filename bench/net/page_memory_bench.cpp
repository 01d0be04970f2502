// The most resident memory one catalogue page load takes, whatever the page declares: the
// page client fetching a 64 MiB page (the byte cap) from a loopback server, then the one
// decode into Text that its caller makes. Each case is a charset: UTF-8, handed on as it is;
// GBK, converted to UTF-8 (its Chinese titles grow past the cap, so the conversion runs to
// the cap and gives the empty page); IBM866 box drawing, the web encoding that grows most
// (three bytes of UTF-8 for each byte); and a GBK page small enough to come through.
// Counters: peak_above_idle_mb, the process's peak resident memory (VmHWM, reset before
// the load) above what it held just before; idle_mb, that starting figure; vs_cap, the first
// over the 64 MiB cap (target at most 3); page_mb, the Text the load ended with.

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <fstream>
#include <string>
#include <string_view>

#include "moxilo/loopback/http_test_server.h"
#include "moxilo/net/page_client.h"
#include "moxilo/net/transfer_limits.h"
#include "moxilo/text/codec.h"

namespace moxilo::bench {
namespace {

constexpr double kMebibyte = 1024.0 * 1024.0;
constexpr std::string_view kUtf8Row =
    "<li><a href=\"make.aspx?id=1234\"><div class=\"image\"><img alt=\"表情 标题\" "
    "src=\"/face/store/face/0000001234/s.jpg\"></div></a></li>\r\n";

struct PageCase {
    const char* name;
    const char* charset;
    std::string row;  // repeated to fill the page
    std::size_t bytes;
};

std::string boxDrawingRow() {
    std::string row = "<li>";
    row.append(120, '\xDB');
    return row.append("</li>\r\n");
}

const std::array<PageCase, 4>& pageCases() {
    static const std::array<PageCase, 4> cases = {
        PageCase{"utf-8", "utf-8", std::string(kUtf8Row), net::kMaxBodyBytes},
        PageCase{"gbk", "gbk", text::utf8ToText(kUtf8Row), net::kMaxBodyBytes},
        PageCase{"ibm866", "ibm866", boxDrawingRow(), net::kMaxBodyBytes},
        PageCase{"gbk-within-cap", "gbk", text::utf8ToText(kUtf8Row), net::kMaxBodyBytes / 16 * 15},
    };
    return cases;
}

loopback::HttpTestServer& server() {
    static loopback::HttpTestServer instance([](const std::string& request) {
        const PageCase& page = pageCases()[static_cast<std::size_t>(request[5] - '0')];
        loopback::Reply reply;
        reply.body = std::string("<html><head><meta charset=").append(page.charset);
        reply.body.append("></head>\r\n");
        reply.fillerBytes = page.bytes - reply.body.size();
        reply.fillerPattern = page.row;
        reply.head = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                     std::to_string(page.bytes) + "\r\n\r\n";
        return reply;
    });
    return instance;
}

long statusKiB(std::string_view key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(key)) {
            return std::stol(line.substr(key.size()));
        }
    }
    return 0;
}

// Makes the peak resident figure start again from what the process holds now.
bool resetResidentPeak() {
    std::ofstream clearRefs("/proc/self/clear_refs");
    clearRefs << "5";
    clearRefs.flush();
    return clearRefs.good();
}

void pageLoadPeakMemory(benchmark::State& state) {
    const auto index = static_cast<std::size_t>(state.range(0));
    const PageCase& page = pageCases()[index];
    state.SetLabel(page.name);
    net::PageRequest request;
    request.url = server().url(std::string("/").append(std::to_string(index)));
    double peakAboveIdle = 0;
    double idle = 0;
    double textBytes = 0;
    for (auto _ : state) {
        if (!resetResidentPeak()) {
            state.SkipWithError("the peak resident figure cannot be reset here");
            break;
        }
        const long idleKiB = statusKiB("VmRSS:");
        {
            const net::Response response = net::fetchPage(request);
            const text::Text loaded = text::percentDecode(response.body, true);
            textBytes = static_cast<double>(loaded.size());
            if (!response.ok()) {
                state.SkipWithError("the page did not arrive");
            }
        }
        const long peakKiB = statusKiB("VmHWM:");
        idle = static_cast<double>(idleKiB) * 1024.0;
        peakAboveIdle = std::max(peakAboveIdle, static_cast<double>(peakKiB - idleKiB) * 1024.0);
    }
    state.counters["peak_above_idle_mb"] = peakAboveIdle / kMebibyte;
    state.counters["idle_mb"] = idle / kMebibyte;
    state.counters["vs_cap"] = peakAboveIdle / static_cast<double>(net::kMaxBodyBytes);
    state.counters["page_mb"] = textBytes / kMebibyte;
}

BENCHMARK(pageLoadPeakMemory)
    ->DenseRange(0, static_cast<int>(pageCases().size()) - 1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace moxilo::bench
