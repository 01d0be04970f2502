#pragma once
// The status line: the progress bar, its timer and the text over the bar,
// owned here alone; the parts of the window report to it (wired in
// program.cpp). A page load, and a picture's download from the web, own the bar
// while they run and the timer moves it a step a second; a GIF being written
// shows its progress there otherwise. A
// failure shows as its operation's prefix and the reason until a load begins,
// a load or a picture read succeeds, or, for a failure of the picture shown
// (a GIF that shows still or stops), another picture is shown.

#include <QObject>
#include <QString>

#include <optional>

#include "window/failure.h"

namespace moxilo::app {

class PeriodTimer;
class ProgressMeter;

// The bar's text for `failure`: its operation's prefix, then the reason.
QString failureText(const Failure& failure);

class StatusLine : public QObject {
    Q_OBJECT
public:
    // `bar` and `timer` are the window's; this is the only one to change them.
    StatusLine(ProgressMeter* bar, PeriodTimer* timer, QObject* parent);

    // A page load is on its way (from its start until its page is shown).
    [[nodiscard]] bool loadRunning() const;

    // The bar starts from empty and the failure shown goes.
    void beginLoad();
    // The latest load's page is shown: the bar is full, and shows `failure` or none.
    void endLoad(const std::optional<Failure>& failure);
    // A picture is downloaded: the failure shown goes and, unless a page load has
    // it, the bar starts from empty. The picture or its failure follows the end.
    void beginDownload();
    void endDownload();
    // How far the GIF being written has come, unless a load owns the bar.
    void showExportProgress(int framesDone, int frameTotal);

    void fail(const Failure& failure);
    void clear();
    // Another picture is shown: a failure of the one before goes with it.
    void pictureShown();

private:
    void tick();
    // The bar from empty, a step a second; the failure shown goes.
    void startBar();
    // Full and still, unless a page load or a download still has it.
    void stopBar();

    ProgressMeter* bar_;
    PeriodTimer* timer_;
    bool pageLoading_ = false;
    bool downloading_ = false;
    // A failure of the picture shown was the last to show of its kind: the
    // next picture clears the bar, whatever showed since.
    bool pictureFailed_ = false;
};

}  // namespace moxilo::app
