// The page client's header step over the largest header block libcurl lets through (300 KB)
// made of one-byte header lines, with a few cookies and a redirect among them: status text,
// "Set-Cookie" spelling, cookies and location, as readResponseHeaders does them. The
// baseline splits the same block into lines with std::string_view::find and looks at each
// line's start. Counters: parse_ms (median; target under 50 ms), bare_ms, and vs_bare, the
// one over the other.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "moxilo/bench/run_timing.h"
#include "response_headers.h"

namespace moxilo::bench {
namespace {

constexpr std::size_t kHeaderBytes = 300'000;

std::string oneByteHeaderLines() {
    std::string block = "HTTP/1.1 200 OK\r\nset-cookie: a=1; path=/\r\nLocation: /x\r\n";
    while (block.size() + 3 < kHeaderBytes) {
        block.append("x\r\n");
    }
    return block.append("SET-COOKIE: b=2\r\n\r\n");
}

// Lines that start with "set-cookie" or "location", found the plainest way.
std::size_t bareLineScan(std::string_view block) {
    std::size_t interesting = 0;
    for (std::size_t start = 0; start < block.size();) {
        const std::size_t end = std::min(block.find("\r\n", start), block.size());
        const std::string_view line = block.substr(start, end - start);
        interesting += (line.starts_with("set-cookie") || line.starts_with("Location")) ? 1 : 0;
        start = end + 2;
    }
    return interesting;
}

void headerParseOfOneByteLines(benchmark::State& state) {
    const std::string block = oneByteHeaderLines();
    PairedTimes times;
    for (auto _ : state) {
        net::Response headers;
        const double parse =
            secondsFor([&] { net::takeResponseHeaders(block, std::nullopt, headers); });
        if (headers.returnedCookies != "a=1; b=2" || headers.location != "/x") {
            state.SkipWithError("the headers were not taken apart as the page client does");
        }
        std::size_t lines = 0;
        const double bare = secondsFor([&] { lines = bareLineScan(block); });
        benchmark::DoNotOptimize(lines);
        times.add(parse, bare);
        state.SetIterationTime(parse);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(block.size()));
    times.report(state, "parse", "bare", "vs_bare");
}

BENCHMARK(headerParseOfOneByteLines)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace moxilo::bench
