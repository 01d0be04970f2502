#include "catalogue_walk.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

#include "child_process.h"
#include "window/control_table.h"

namespace moxilo::bench {
namespace {

using namespace std::chrono_literals;

constexpr auto kStepBound = 20s;
// The first clickable row's place below the list's top, past the header, and the step to
// the next: more than any row is high at the private display's resolution, so that each
// click lands on another row.
constexpr int kFirstRowY = 60;
constexpr int kRowStep = 40;

// Polls `done` until it holds or `bound` passes.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Waits until `area` shows something other than `before`, then holds still.
bool changesAndSettles(const XScreen& screen, const ScreenArea& area,
                       const std::vector<std::uint32_t>& before) {
    if (!waitUntil([&] { return screen.pixels(area) != before; }, kStepBound)) {
        return false;
    }
    std::vector<std::uint32_t> shown = screen.pixels(area);
    return waitUntil(
        [&] {
            std::this_thread::sleep_for(100ms);
            std::vector<std::uint32_t> now = screen.pixels(area);
            const bool still = now == shown;
            shown = std::move(now);
            return still;
        },
        kStepBound);
}

// A control of the main window, as a place on the screen.
ScreenArea controlOnScreen(const MappedWindow& window, std::string_view name) {
    const app::ControlGeometry geometry = app::controlEntry(name).geometry;
    ScreenArea area{window.area.x + geometry.left, window.area.y + geometry.top, geometry.width,
                    geometry.height};
    for (std::string_view parent = app::controlEntry(name).parent; !parent.empty();
         parent = app::controlEntry(parent).parent) {
        area.x += app::controlEntry(parent).geometry.left;
        area.y += app::controlEntry(parent).geometry.top;
    }
    return area;
}

}  // namespace

CatalogueWalk::CatalogueWalk(const WatchedDisplay& display, const MappedWindow& window)
    : screen_(display.screen()),
      environment_(display.programEnvironment()),
      loadButton_(controlOnScreen(window, app::control::loadButton)),
      nextButton_(controlOnScreen(window, app::control::nextPageButton)),
      list_(controlOnScreen(window, app::control::catalogueList)),
      picture_(controlOnScreen(window, app::control::pictureBox)) {}

bool CatalogueWalk::click(const ScreenArea& area, int yWithin) const {
    const std::vector<std::string> arguments = {MOXILO_BENCH_XDOTOOL,
                                                "mousemove",
                                                "--sync",
                                                std::to_string(area.x + area.width / 2),
                                                std::to_string(area.y + yWithin),
                                                "click",
                                                "1"};
    std::optional<ChildProcess> xdotool = ChildProcess::start(
        arguments, {.environment = environment_, .standardOutput = {}, .quiet = true});
    return xdotool && xdotool->waitForExit(kStepBound) == 0;
}

// Text drawn in the list's item area: rows are there.
bool CatalogueWalk::showsRows() const {
    // Below the header, left of where a scroll bar may appear.
    const ScreenArea rows{list_.x + 8, list_.y + 40, list_.width - 40, 60};
    return std::ranges::any_of(screen_.pixels(rows), [](std::uint32_t pixel) {
        return (pixel >> 16 & 0xFF) < 0x60 && (pixel >> 8 & 0xFF) < 0x60 && (pixel & 0xFF) < 0x60;
    });
}

bool CatalogueWalk::loadFirstPage() const {
    return click(loadButton_, loadButton_.height / 2) &&
           waitUntil([&] { return showsRows(); }, kStepBound);
}

bool CatalogueWalk::nextPage() const {
    const std::vector<std::uint32_t> before = screen_.pixels(list_);
    return click(nextButton_, nextButton_.height / 2) &&
           changesAndSettles(screen_, list_, before) && showsRows();
}

bool CatalogueWalk::showFaceOfRow(int row) const {
    const std::vector<std::uint32_t> before = screen_.pixels(picture_);
    return row >= 0 && row < kClickableRows && click(list_, kFirstRowY + row * kRowStep) &&
           changesAndSettles(screen_, picture_, before);
}

}  // namespace moxilo::bench
