// The whole GIF's work is bounded: a GIF whose frames together would take too long to compose
// is refused after the frames that fit, by the walk and the probe alike, while GIFs of many
// small changes on a large screen and ordinary faces are taken whole.

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <QSize>

#include <functional>
#include <span>
#include <vector>

#include "gif_bytes.h"
#include "moxilo/animation/gif_frame_walk.h"
#include "moxilo/animation/gif_limits.h"
#include "moxilo/animation/gif_summary.h"

namespace moxilo::animation {
namespace {

using testing::ordinaryFace;
using testing::pixelsOnTheLargestScreen;

QByteArray largeFrames(int frames, int width, int height, int disposal) {
    return testing::repeatedFrames(QSize(kMaxScreenSide, kMaxScreenSide), frames,
                                   QSize(width, height), disposal);
}

struct BudgetCase {
    const char* name;
    std::function<QByteArray()> bytes;
    int frames;  // walked and probed, then the walk ends with `problem`
    GifProblem problem;
};

TEST(GifBudgetTest, FramesPastTheTotalBudgetAreRefusedAndTheRestTakenWhole) {
    const BudgetCase cases[] = {
        {"1,000 frames of the largest screen, each restored after",
         [] { return largeFrames(kMaxFrames, kMaxScreenSide, kMaxScreenSide, DISPOSE_PREVIOUS); },
         1, GifProblem::framesTooLarge},
        {"1,000 frames of the largest screen, each left in place",
         [] { return largeFrames(kMaxFrames, kMaxScreenSide, kMaxScreenSide, DISPOSE_DO_NOT); }, 1,
         GifProblem::framesTooLarge},
        {"one frame of the largest screen, restored after: the first frame is always taken",
         [] { return largeFrames(1, kMaxScreenSide, kMaxScreenSide, DISPOSE_PREVIOUS); }, 1,
         GifProblem::none},
        {"1,000 frames of a million pixels: the budget is a sum",
         [] { return largeFrames(kMaxFrames, 1000, 1000, DISPOSE_DO_NOT); }, 24,
         GifProblem::framesTooLarge},
        {"1,000 frames as wide as a GIF allows over 16 rows: decoding counts, not what shows",
         [] { return largeFrames(kMaxFrames, 65535, 16, DISPOSE_DO_NOT); }, 22,
         GifProblem::framesTooLarge},
        {"1,000 frames of one pixel on the largest screen", pixelsOnTheLargestScreen, kMaxFrames,
         GifProblem::none},
        {"an ordinary face of 60 frames", ordinaryFace, 60, GifProblem::none},
    };
    for (const BudgetCase& test : cases) {
        SCOPED_TRACE(test.name);
        const QByteArray bytes = test.bytes();
        const GifSummary summary = inspectGif(std::span(bytes.constData(), bytes.size()));
        EXPECT_EQ(summary.frameCount, test.frames);
        EXPECT_EQ(summary.outcome.problem, test.problem);
        GifFrameWalk walk(bytes);
        int frames = 0;
        while (walk.next()) {
            ++frames;
        }
        EXPECT_EQ(frames, test.frames);
        EXPECT_EQ(walk.outcome().problem, test.problem);
    }
}

}  // namespace
}  // namespace moxilo::animation
