// The real program's peak memory in use: the program, told with --site where the demo
// site serves (on a port the system picked), on a private Xvfb display, driven with real
// clicks: load page 1, show the face of a row, and read its VmHWM, the most resident
// memory it has had; then browse on to three pages and ten faces in all and read it
// again. The baselines are the minimal Qt Widgets window with one button whose text is
// Chinese, in the face the program picks for Chinese, and the floor: the same window that
// has also fetched page 1 from the demo site with bare libcurl. Each figure is the largest
// of the runs; the counters are listed in bench/README.md.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "announcing_child.h"
#include "catalogue_walk.h"
#include "first_paint.h"
#include "moxilo/catalogue/site.h"
#include "watched_display.h"

namespace moxilo::bench {
namespace {

using namespace std::chrono_literals;

constexpr auto kSiteBound = 10s;
constexpr double kMegabyte = 1024.0 * 1024.0;
// After page 1 and its first face: the further pages, and the rows whose faces are shown
// on each page it reaches (page 1 included), for three pages and ten faces in all.
constexpr int kFurtherPages = 2;
constexpr int kFurtherFacesOnFirstPage = 3;
constexpr int kFacesOnFurtherPages = 3;

struct ServedSite {
    ChildProcess process;
    std::string root;  // "http://127.0.0.1:PORT"
};

// The demo site on a free port, with the root it announces; empty when it did not serve.
std::optional<ServedSite> startDemoSite(const std::vector<std::string>& environment) {
    const std::vector<std::string> arguments = {MOXILO_BENCH_DEMO_SITE, "--port", "0"};
    std::optional<AnnouncingChild> site = startAndReadFirstLine(arguments, environment, kSiteBound);
    // "moxilo-demo-site: serving http://127.0.0.1:PORT (...)"
    constexpr std::string_view kServing = "serving ";
    const std::size_t at = site ? site->firstLine.find(kServing) : std::string::npos;
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::string_view rest = std::string_view(site->firstLine).substr(at + kServing.size());
    return ServedSite{std::move(site->process), std::string(rest.substr(0, rest.find(' ')))};
}

// Page 1 and the face of its first row.
bool firstPageAndFace(const CatalogueWalk& walk) {
    return walk.loadFirstPage() && walk.showFaceOfRow(0);
}

// From the first face on to three pages and ten faces.
bool browseOn(const CatalogueWalk& walk) {
    for (int row = 1; row <= kFurtherFacesOnFirstPage; ++row) {
        if (!walk.showFaceOfRow(row)) {
            return false;
        }
    }
    for (int page = 0; page < kFurtherPages; ++page) {
        if (!walk.nextPage()) {
            return false;
        }
        for (int row = 0; row < kFacesOnFurtherPages; ++row) {
            if (!walk.showFaceOfRow(row)) {
                return false;
            }
        }
    }
    return true;
}

// A minimal window's VmHWM once it is painted; empty when it did not paint.
std::optional<std::size_t> minimalPeak(WatchedDisplay& display,
                                       const std::vector<std::string>& arguments) {
    const std::optional<StartedProgram> started = startUntilPainted(
        display.screen(), arguments, display.programEnvironment(), MOXILO_BENCH_MINIMAL_TITLE);
    return started ? started->process.peakResidentBytes() : std::nullopt;
}

double megabytes(std::size_t bytes) {
    return static_cast<double>(bytes) / kMegabyte;
}

struct ProgramPeaks {
    std::size_t firstFace = 0;
    std::size_t browsed = 0;
};

// One run of the program, ended before this returns; empty with `failure` set when a step
// did not happen.
std::optional<ProgramPeaks> runProgram(WatchedDisplay& display,
                                       const std::vector<std::string>& program,
                                       std::string& failure) {
    const std::optional<StartedProgram> started =
        startUntilPainted(display.screen(), program, display.programEnvironment(), kProgramTitle);
    if (!started) {
        failure = "the program did not paint its window";
        return std::nullopt;
    }
    const CatalogueWalk walk(display, started->window);
    if (!firstPageAndFace(walk)) {
        failure = "the program did not load page 1 and show the face";
        return std::nullopt;
    }
    ProgramPeaks peaks;
    peaks.firstFace = started->process.peakResidentBytes().value_or(0);
    if (!browseOn(walk)) {
        failure = "the program did not show three pages and ten faces";
        return std::nullopt;
    }
    peaks.browsed = started->process.peakResidentBytes().value_or(0);
    return peaks;
}

void peakMemoryAfterLoadAndPreview(benchmark::State& state) {
    WatchedDisplay display;
    if (!display.ready()) {
        state.SkipWithError("no private X display");
        return;
    }
    const std::optional<ServedSite> site = startDemoSite(display.programEnvironment());
    if (!site) {
        state.SkipWithError("the demo site did not start serving");
        return;
    }
    const std::vector<std::string> program = {MOXILO_BENCH_PROGRAM, "--site", site->root};
    const std::vector<std::string> minimal = {MOXILO_BENCH_MINIMAL_WINDOW};
    const std::vector<std::string> minimalChinese = {MOXILO_BENCH_MINIMAL_WINDOW, "--chinese"};
    const std::vector<std::string> floor = {MOXILO_BENCH_FLOOR_WINDOW, "--chinese", "--transfer",
                                            catalogue::Site(site->root).listingAddress(1)};
    ProgramPeaks largest;
    std::size_t growth = 0;
    std::size_t chineseBaseline = 0;
    std::size_t floorBaseline = 0;
    for (auto _ : state) {
        std::string failure;
        const std::optional<ProgramPeaks> peaks = runProgram(display, program, failure);
        if (!peaks) {
            state.SkipWithError(failure.c_str());
            return;
        }
        largest.firstFace = std::max(largest.firstFace, peaks->firstFace);
        largest.browsed = std::max(largest.browsed, peaks->browsed);
        growth = std::max(growth, peaks->browsed - std::min(peaks->browsed, peaks->firstFace));
        chineseBaseline =
            std::max(chineseBaseline, minimalPeak(display, minimalChinese).value_or(0));
        floorBaseline = std::max(floorBaseline, minimalPeak(display, floor).value_or(0));
    }
    if (chineseBaseline == 0 || floorBaseline == 0) {
        state.SkipWithError("the minimal Chinese window or the floor window did not paint");
        return;
    }
    const auto overBaseline = [&](std::size_t bytes) {
        return static_cast<double>(bytes) / static_cast<double>(chineseBaseline);
    };
    state.counters["peak_mb"] = megabytes(largest.firstFace);
    state.counters["vs_minimal_chinese"] = overBaseline(largest.firstFace);
    state.counters["vs_floor"] =
        static_cast<double>(largest.firstFace) / static_cast<double>(floorBaseline);
    state.counters["floor_peak_mb"] = megabytes(floorBaseline);
    state.counters["browsed_peak_mb"] = megabytes(largest.browsed);
    state.counters["browsed_vs_minimal_chinese"] = overBaseline(largest.browsed);
    state.counters["growth_mb"] = megabytes(growth);
    state.counters["minimal_chinese_peak_mb"] = megabytes(chineseBaseline);
    state.counters["minimal_peak_mb"] = megabytes(minimalPeak(display, minimal).value_or(0));
}
BENCHMARK(peakMemoryAfterLoadAndPreview)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace moxilo::bench
