/*
 * Checks how the status line drives the progress meter and period timer it is given, and which
 * failure text it shows over the bar. The fixture owns a parent window with one meter and one
 * timer, and a status line bound to both. Tests call the status line's begin, end and fail
 * methods, then read the meter's position, the timer's period and the visible text. A load or a
 * picture download takes over the bar and keeps the timer at a period of 1000 until the last of
 * them ends; export progress shows only while neither runs. Parameter tables fix the text prefix
 * for each operation, which reports clear a shown failure, and which failure each GIF problem
 * becomes.
 */
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "moxilo/animation/gif_outcome.h"
#include "widgets/period_timer.h"
#include "widgets/progress_meter.h"
#include "window/status_line.h"

namespace moxilo::app {
namespace {

// The status line over the window's own bar and timer.
class StatusLineTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so the window exists before the bar and
    // timer are parented to it. The status line comes last because it takes both of them.
    QWidget window;
    ProgressMeter* bar = new ProgressMeter(&window);
    PeriodTimer* timer = new PeriodTimer(&window);
    StatusLine status{bar, timer, &window};

    // The text over the bar; empty when none shows.
    [[nodiscard]] std::string shown() const {
        // Hidden text and an empty format both read as "", so an expectation of "" covers either
        // state.
        return bar->isTextVisible() ? bar->format().toStdString() : std::string();
    }
};

// One row per operation, holding the exact prefix that the failure text must begin with.
struct PrefixCase {
    Operation operation;
    const char* prefix;
};

class FailureTextTest : public StatusLineTest, public ::testing::WithParamInterface<PrefixCase> {};

TEST_P(FailureTextTest, IsTheOperationsPrefixThenTheReason) {
    const PrefixCase& row = GetParam();
    // The reason is a fixed text, so the expected text is the prefix with those same characters
    // joined straight after it.
    status.fail({row.operation, QStringLiteral("原因 7")});
    EXPECT_EQ(shown(), std::string(row.prefix) + "原因 7");
    // With an empty reason, failureText gives the prefix alone. This shows the prefix does not
    // depend on the reason.
    EXPECT_EQ(failureText({row.operation, {}}).toStdString(), row.prefix);
}

// One row for each of the ten operations the status line can report.
INSTANTIATE_TEST_SUITE_P(EveryOperation, FailureTextTest,
                         ::testing::Values(PrefixCase{Operation::loadPage, "读取失败："},
                                           PrefixCase{Operation::open, "打开失败："},
                                           PrefixCase{Operation::paste, "粘贴失败："},
                                           PrefixCase{Operation::drop, "拖放失败："},
                                           PrefixCase{Operation::undo, "撤销失败："},
                                           PrefixCase{Operation::copy, "复制失败："},
                                           PrefixCase{Operation::save, "保存失败："},
                                           PrefixCase{Operation::dragGif, "拖出动图失败："},
                                           PrefixCase{Operation::showLargeGif, "动图太大："},
                                           PrefixCase{Operation::playGif, "动图已损坏："}));

TEST_F(StatusLineTest, ALoadStartsEmptyTicksAndEndsFull) {
    // The bar is put at 7 first, so the next check shows that beginLoad sets it back to 0.
    bar->setPosition(7);
    status.beginLoad();
    EXPECT_EQ(bar->position(), 0);
    EXPECT_TRUE(status.loadRunning());
    EXPECT_EQ(timer->period(), 1000);
    // Each elapsed signal advances the bar by one step: two emissions take it from 0 to 2.
    emit timer->elapsed();
    emit timer->elapsed();
    EXPECT_EQ(bar->position(), 2) << "a step a tick";
    // std::nullopt means the load ended without a failure. The bar jumps to full and a period of 0
    // stops the timer.
    status.endLoad(std::nullopt);
    EXPECT_EQ(bar->position(), ProgressMeter::kFullPosition);
    EXPECT_FALSE(status.loadRunning());
    EXPECT_EQ(timer->period(), 0);
}

TEST_F(StatusLineTest, ALoadOnItsWayOutranksExportProgress) {
    status.showExportProgress(3, 4);
    // The bar spans 10 steps: 3 of 4 is 7.5 steps, which shows as 7.
    EXPECT_EQ(bar->position(), 7) << "no load: the export's share of the bar, rounded down";
    // With a total of 0 the share is taken as 1 of 1, which fills the bar to 10.
    status.showExportProgress(1, 0);
    EXPECT_EQ(bar->position(), 10) << "a total of none counts as one";

    status.beginLoad();
    emit timer->elapsed();
    // While a load runs, even a finished export does not move the bar off the load's single tick.
    status.showExportProgress(4, 4);
    EXPECT_EQ(bar->position(), 1) << "the load's ticks only";

    // A load that ends with a failure still ends the load, so export progress shows again: 1 of 2
    // gives 5.
    status.endLoad(Failure{Operation::loadPage, QStringLiteral("713")});
    status.showExportProgress(1, 2);
    EXPECT_EQ(bar->position(), 5) << "the load over, the export's again";
}

// A picture's download owns the bar as a page load does; when both run, the bar is
// the load's from its start and stays moving until the last of them ends.
TEST_F(StatusLineTest, ADownloadMovesTheBarBesideAPageLoad) {
    // A failure is put on show first, so the next checks can see that beginDownload removes it.
    status.fail({Operation::drop, QStringLiteral("网站回答 404 Not Found")});
    bar->setPosition(7);
    status.beginDownload();
    EXPECT_EQ(shown(), "") << "the failure before goes";
    EXPECT_EQ(bar->position(), 0);
    EXPECT_EQ(timer->period(), 1000);
    // A download keeps the bar and timer busy but is not counted as a load.
    EXPECT_FALSE(status.loadRunning());
    status.showExportProgress(1, 2);
    EXPECT_EQ(bar->position(), 0) << "the download's ticks only";
    status.endDownload();
    EXPECT_EQ(bar->position(), ProgressMeter::kFullPosition);
    EXPECT_EQ(timer->period(), 0);

    // Now the two overlap: the load starts first and ticks once before the download begins.
    status.beginLoad();
    emit timer->elapsed();
    status.beginDownload();
    // Starting the download does not reset a bar that a load already started.
    EXPECT_EQ(bar->position(), 1) << "the load started the bar";
    status.endLoad(std::nullopt);
    EXPECT_EQ(timer->period(), 1000) << "the download still runs";
    emit timer->elapsed();
    EXPECT_EQ(bar->position(), 2);
    // A second load begins while the download is still running. The timer must keep running until
    // both have ended.
    status.beginLoad();
    status.endDownload();
    EXPECT_EQ(timer->period(), 1000) << "the load still runs";
    status.endLoad(std::nullopt);
    EXPECT_EQ(timer->period(), 0);
    EXPECT_EQ(bar->position(), ProgressMeter::kFullPosition);
}

// What shows after a run of reports, from a bar that shows nothing.
struct ClearCase {
    // Names become the generated test names, so each must be a valid test identifier.
    const char* name;
    // The reports are run in order on the fixture's status line.
    std::vector<std::function<void(StatusLine&)>> reports;
    const char* shown;
};

// Named one-call reports, so that each case's list reads as a sequence of events.
void copyFails(StatusLine& status) {
    status.fail({Operation::copy, QStringLiteral("无法开启后台线程")});
}
void gifTooLarge(StatusLine& status) {
    status.fail({Operation::showLargeGif, QStringLiteral("超过 1000 帧")});
}
void gifDamaged(StatusLine& status) {
    status.fail({Operation::playGif, QStringLiteral("文件不完整")});
}
void pageFails(StatusLine& status) {
    status.fail({Operation::loadPage, QStringLiteral("713")});
}
void pictureShown(StatusLine& status) {
    status.pictureShown();
}

class WhoClearsTest : public StatusLineTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(WhoClearsTest, TheFailureShownAfterTheReports) {
    // Every case starts from a bar that shows nothing, because each parameter gets a fresh
    // fixture.
    for (const auto& report : GetParam().reports) {
        report(status);
    }
    EXPECT_EQ(shown(), GetParam().shown);
}

// The cases show that a picture failure stays pending until the next picture is shown. For
// example, gifTooLarge, clear, pageFails, pictureShown ends empty: the pending picture failure
// survived the clear, so the picture removes the page failure as well. Once a picture has been
// shown, the next one leaves other failures alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, WhoClearsTest,
    ::testing::Values(
        ClearCase{"AFailureStays", {copyFails}, "复制失败：无法开启后台线程"},
        ClearCase{"TheLatestFailureShows", {gifTooLarge, copyFails}, "复制失败：无法开启后台线程"},
        ClearCase{
            "ALoadBegunClears", {copyFails, [](StatusLine& status) { status.beginLoad(); }}, ""},
        ClearCase{"ALoadEndedWellClears",
                  {[](StatusLine& status) { status.beginLoad(); }, copyFails,
                   [](StatusLine& status) { status.endLoad(std::nullopt); }},
                  ""},
        ClearCase{"ALoadEndedBadlyShowsWhy",
                  {copyFails,
                   [](StatusLine& status) {
                       status.endLoad(Failure{Operation::loadPage, QStringLiteral("713")});
                   }},
                  "读取失败：713"},
        ClearCase{"ClearClears", {pageFails, [](StatusLine& status) { status.clear(); }}, ""},
        ClearCase{"APictureShownLeavesOtherFailures",
                  {copyFails, pictureShown},
                  "复制失败：无法开启后台线程"},
        ClearCase{"APictureShownClearsOneTooLarge", {gifTooLarge, pictureShown}, ""},
        ClearCase{"APictureShownClearsOneDamaged", {gifDamaged, pictureShown}, ""},
        ClearCase{"APictureShownClearsWhatShowedSinceThePicturesFailure",
                  {gifDamaged, copyFails, pictureShown},
                  ""},
        ClearCase{
            "ThePicturesFailureOutlivesAClear",
            {gifTooLarge, [](StatusLine& status) { status.clear(); }, pageFails, pictureShown},
            ""},
        ClearCase{"OnlyTheFirstPictureAfterItsFailureClears",
                  {gifTooLarge, pictureShown, copyFails, pictureShown},
                  "复制失败：无法开启后台线程"},
        ClearCase{"ThePicturesOwnFailureShowsAfterIt",
                  {copyFails, pictureShown, gifTooLarge},
                  "动图太大：超过 1000 帧"}),
    [](const auto& instance) { return std::string(instance.param.name); });

// A GIF that shows still or stops is the picture's failure: past a limit it is
// too large, otherwise damaged; a fine one is no failure.
struct GifPlayCase {
    // The problem a GIF outcome is built from in each row.
    animation::GifProblem problem;
    const char* shown;  // empty: no failure
};

class GifPlayFailureTest : public ::testing::TestWithParam<GifPlayCase> {};

TEST_P(GifPlayFailureTest, SaysWhyThePictureShowsStill) {
    // The outcome is built from the problem alone. Its ok() and reason() decide whether a failure
    // is expected and what its text must end with.
    const animation::GifOutcome outcome{GetParam().problem};
    const std::optional<Failure> failure = gifPlayFailure(outcome);
    // A failure must exist exactly when the outcome is not ok, and never for GifProblem::none.
    ASSERT_EQ(failure.has_value(), !outcome.ok());
    if (failure) {
        EXPECT_EQ(failure->reason, gifReason(outcome));
        // The text is the problem's prefix followed by the outcome's own reason.
        EXPECT_EQ(failureText(*failure).toStdString(),
                  std::string(GetParam().shown) + std::string(outcome.reason()));
    }
}

// The two size problems share the too-large prefix, and the truncated and damaged problems share
// the damaged prefix.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, GifPlayFailureTest,
    ::testing::Values(GifPlayCase{animation::GifProblem::none, ""},
                      GifPlayCase{animation::GifProblem::tooManyFrames, "动图太大："},
                      GifPlayCase{animation::GifProblem::framesTooLarge, "动图太大："},
                      GifPlayCase{animation::GifProblem::cutShort, "动图已损坏："},
                      GifPlayCase{animation::GifProblem::damaged, "动图已损坏："}));

}  // namespace
}  // namespace moxilo::app
