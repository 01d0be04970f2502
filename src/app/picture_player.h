#pragma once
// Shows pictures in the picture box and plays those that move: each frame
// for its own delay, the next one composed on a worker while the current one
// shows, so the interface thread only swaps finished frames in. A newer
// picture stops the one playing; playback can be paused and resumed.

#include <QObject>
#include <QTimer>

#include <memory>
#include <optional>

#include "failure.h"
#include "latest_only.h"
#include "shown_picture.h"

namespace moxilo::app {

class BackgroundTasks;
class PictureBox;

class PicturePlayer : public QObject {
    Q_OBJECT
public:
    PicturePlayer(PictureBox* pictureBox, BackgroundTasks& tasks, QObject* parent);

    // Replaces what the box shows (and stops what played there). Why a GIF
    // shows still is for whoever brought the picture to report.
    void show(const ShownPicture& picture);
    void setPaused(bool paused);
    void togglePaused() { setPaused(!paused_); }

    // Whether the box shows a picture that moves (playing, paused or played out).
    [[nodiscard]] bool moving() const { return playback_ != nullptr; }
    [[nodiscard]] bool paused() const { return paused_; }

signals:
    // A frame after the first took its turn in the box.
    void frameShown();
    // The box began or stopped showing a picture that moves, or was paused or resumed.
    void motionChanged(bool moving, bool paused);
    // The box now shows a picture that moves, from these GIF bytes, or (empty) one that does not.
    void gifShown(const QByteArray& gif);
    // The box shows another picture.
    void pictureReplaced();
    // The picture playing failed half way; its last frame stays.
    void failed(const Failure& failure);

private:
    struct FrameStep {
        std::optional<PlayedFrame> frame;
        animation::GifOutcome outcome;
    };

    void composeNextFrame();
    void takeStep(const FrameStep& step);
    void showFrameAhead();

    PictureBox* pictureBox_;
    LatestOnly<FrameStep> stepping_;
    QTimer due_;  // runs while the frame shown has time left
    std::shared_ptr<FramePlayback> playback_;
    std::optional<PlayedFrame> ahead_;  // composed, waiting for its turn
    bool dueReached_ = false;
    bool paused_ = false;
    int remainingMs_ = 0;  // of the frame shown, while paused
};

}  // namespace moxilo::app
