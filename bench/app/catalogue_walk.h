#pragma once
// Walking the real program's catalogue with real clicks (xdotool) and watching the
// screen for each step to show: the load button, the next-page button, rows of the list.

#include <string>
#include <vector>

#include "watched_display.h"

namespace moxilo::bench {

class CatalogueWalk {
public:
    // Rows that can be clicked in turn, each another row of the page: the first few.
    static constexpr int kClickableRows = 4;

    CatalogueWalk(const WatchedDisplay& display, const MappedWindow& window);

    // Each step is false when what it waits for did not show within its bound.
    // Presses the load button and waits for the rows of page 1.
    bool loadFirstPage() const;
    // Presses the next-page button and waits for the new page's rows to settle.
    bool nextPage() const;
    // Clicks row `row` (below kClickableRows) and waits until its face is shown.
    bool showFaceOfRow(int row) const;

private:
    bool click(const ScreenArea& area, int yWithin) const;
    [[nodiscard]] bool showsRows() const;

    const XScreen& screen_;
    const std::vector<std::string>& environment_;
    ScreenArea loadButton_;
    ScreenArea nextButton_;
    ScreenArea list_;
    ScreenArea picture_;
};

}  // namespace moxilo::bench
