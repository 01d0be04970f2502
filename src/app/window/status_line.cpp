/*
 * Drives the window's progress bar and its timer, and formats failures for the text over the bar.
 * failureText finds the prefix by using the operation's enum value as an index into
 * kFailurePrefixes. StatusLine keeps two flags, one for a page load and one for a download, so
 * that the bar is filled and the timer stopped only when neither is running. A third flag marks a
 * failure of the picture itself, which pictureShown clears.
 */
#include "window/status_line.h"

#include <algorithm>
#include <array>

#include "widgets/period_timer.h"
#include "widgets/progress_meter.h"

namespace moxilo::app {
namespace {

// The timer period while a load or download runs; stopBar sets the period to 0 to halt it.
constexpr int kTickMilliseconds = 1000;

struct FailurePrefix {
    Operation operation;
    const char* prefix;
};
// One row per operation, in the enum's order.
constexpr std::array kFailurePrefixes{
    FailurePrefix{Operation::loadPage, "读取失败："},
    FailurePrefix{Operation::open, "打开失败："},
    FailurePrefix{Operation::paste, "粘贴失败："},
    FailurePrefix{Operation::drop, "拖放失败："},
    FailurePrefix{Operation::undo, "撤销失败："},
    FailurePrefix{Operation::copy, "复制失败："},
    FailurePrefix{Operation::save, "保存失败："},
    FailurePrefix{Operation::dragGif, "拖出动图失败："},
    FailurePrefix{Operation::showLargeGif, "动图太大："},
    FailurePrefix{Operation::playGif, "动图已损坏："},
    FailurePrefix{Operation::openFaces, "表情记录打不开："},
    FailurePrefix{Operation::facesMovedAside, "表情记录已损坏，已移到 "},
    FailurePrefix{Operation::recordFace, "记录失败："},
    FailurePrefix{Operation::rememberRows, "记录目录失败："},
    FailurePrefix{Operation::searchFaces, "搜索失败："},
    FailurePrefix{Operation::favourite, "收藏失败："},
    FailurePrefix{Operation::unfavourite, "取消收藏失败："},
    FailurePrefix{Operation::removeFace, "删除失败："},
    FailurePrefix{Operation::clearFaces, "清空失败："},
};
// The build fails if any row is out of enum order, because failureText indexes the table by the
// operation's value; for example, loadPage has value 0, so it must be row 0.
static_assert(std::ranges::all_of(kFailurePrefixes, [](const FailurePrefix& row) {
    return &row - kFailurePrefixes.data() == static_cast<std::ptrdiff_t>(row.operation);
}));

// These are the only operations whose failures describe the picture shown, so they are the only
// ones pictureShown may clear.
bool failsThePicture(Operation operation) {
    return operation == Operation::showLargeGif || operation == Operation::playGif;
}

}  // namespace

QString failureText(const Failure& failure) {
    const auto row = static_cast<std::size_t>(failure.operation);
    // at() throws for an operation value beyond the table rather than reading past it.
    return QString::fromUtf8(kFailurePrefixes.at(row).prefix) + failure.reason;
}

StatusLine::StatusLine(ProgressMeter* bar, PeriodTimer* timer, QObject* parent)
    : QObject(parent), bar_(bar), timer_(timer) {
    connect(timer_, &PeriodTimer::elapsed, this, &StatusLine::tick);
}

bool StatusLine::loadRunning() const {
    return pageLoading_;
}

void StatusLine::beginLoad() {
    pageLoading_ = true;
    startBar();  // the failure shown was that of an earlier load
}

// The text is set first, then the flag drops, so that stopBar fills the bar only if no download
// still holds it.
void StatusLine::endLoad(const std::optional<Failure>& failure) {
    if (failure) {
        fail(*failure);
    } else {
        clear();
    }
    pageLoading_ = false;
    stopBar();
}

// While a page load runs, the bar is already moving and only the failure text goes; otherwise
// startBar resets the bar to 0, which also clears the text.
void StatusLine::beginDownload() {
    if (pageLoading_) {
        clear();
    } else {
        startBar();
    }
    downloading_ = true;
}

void StatusLine::endDownload() {
    downloading_ = false;
    stopBar();
}

void StatusLine::startBar() {
    bar_->setPosition(0);
    clear();
    timer_->setPeriod(kTickMilliseconds);
}

void StatusLine::stopBar() {
    if (!pageLoading_ && !downloading_) {
        bar_->setPosition(ProgressMeter::kFullPosition);
        timer_->setPeriod(0);
    }
}

void StatusLine::showExportProgress(int framesDone, int frameTotal) {
    if (!pageLoading_ && !downloading_) {
        // Worked example: with 3 of 12 frames written the position is kFullPosition * 3 / 12, a
        // quarter. Multiplying before dividing keeps integer precision, and a frameTotal of 0 is
        // treated as 1.
        bar_->setPosition(ProgressMeter::kFullPosition * framesDone / std::max(frameTotal, 1));
    }
}

void StatusLine::fail(const Failure& failure) {
    bar_->showFailure(failureText(failure));
    if (failsThePicture(failure.operation)) {
        pictureFailed_ = true;
    }
}

void StatusLine::clear() {
    bar_->clearFailure();
}

void StatusLine::pictureShown() {
    if (pictureFailed_) {
        // The flag is reset either way, so a second pictureShown with no new picture failure
        // leaves later failures on the bar.
        clear();
    }
    pictureFailed_ = false;
}

void StatusLine::tick() {
    // Each elapsed period adds one step; nothing here caps the position.
    bar_->setPosition(bar_->position() + 1);
}

}  // namespace moxilo::app
