#pragma once
// Shows the picture on stage in the picture box and plays it when it moves:
// each frame for its own delay, the next one composed on a worker while the
// current one shows, so the interface thread only swaps finished frames in. A
// newer picture on stage stops the one playing; playback can be paused and
// resumed.

#include <QObject>
#include <QTimer>

#include <optional>

#include "moxilo/pictures/picture_stage.h"
#include "tasks/latest_only.h"
#include "window/failure.h"

namespace moxilo::app {

class BackgroundTasks;
class PictureBox;

class PicturePlayer : public QObject {
    Q_OBJECT
public:
    // Watches `stage`, which outlives it.
    PicturePlayer(PictureBox* pictureBox, const pictures::PictureStage& stage,
                  BackgroundTasks& tasks, QObject* parent);

    void setPaused(bool paused);
    void togglePaused() { setPaused(!paused_); }

    // Whether the box shows a picture that moves (playing, paused or played out).
    [[nodiscard]] bool moving() const { return stage_.moving(); }
    [[nodiscard]] bool paused() const { return paused_; }

signals:
    // A frame after the first took its turn in the box.
    void frameShown();
    // The box began or stopped showing a picture that moves, or was paused or resumed.
    void motionChanged(bool moving, bool paused);
    // The picture playing failed half way; its last frame stays.
    void failed(const Failure& failure);

private:
    struct FrameStep {
        std::optional<pictures::PlayedFrame> frame;
        animation::GifOutcome outcome;
    };

    // Replaces what the box shows with the picture on stage (and stops what played there).
    void showStage();
    void composeNextFrame();
    void takeStep(const FrameStep& step);
    void showFrameAhead();

    PictureBox* pictureBox_;
    const pictures::PictureStage& stage_;
    LatestOnly<FrameStep> stepping_;
    QTimer due_;                                  // runs while the frame shown has time left
    std::optional<pictures::PlayedFrame> ahead_;  // composed, waiting for its turn
    bool dueReached_ = false;
    bool paused_ = false;
    int remainingMs_ = 0;  // of the frame shown, while paused
};

}  // namespace moxilo::app
