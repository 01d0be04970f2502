/*
 * Shows the stage's picture in the box and, when it moves, plays it by pairing a one-shot timer
 * for the current frame's delay with a worker composing the next frame. A frame goes in only when
 * its turn has come (dueReached_), it is ready (ahead_) and playback is not paused. showFrameAhead
 * checks all three, so whichever of timer, worker or resume comes last swaps it in. Each stage
 * change cancels the work in flight and starts over.
 */
#include "picture_io/picture_player.h"

#include <algorithm>

#include "widgets/picture_box.h"

namespace moxilo::app {

PicturePlayer::PicturePlayer(PictureBox* pictureBox, const pictures::PictureStage& stage,
                             BackgroundTasks& tasks, QObject* parent)
    : QObject(parent), pictureBox_(pictureBox), stage_(stage), stepping_(tasks) {
    connect(&stage_, &pictures::PictureStage::changed, this, &PicturePlayer::showStage);
    due_.setSingleShot(true);
    connect(&due_, &QTimer::timeout, this, [this] {
        dueReached_ = true;
        showFrameAhead();
    });
}

void PicturePlayer::showStage() {
    const pictures::ShownPicture& picture = stage_.shown();
    // Cancelling first keeps a frame of the previous picture from landing on the new one.
    stepping_.cancel();
    due_.stop();
    ahead_.reset();
    dueReached_ = false;
    paused_ = false;
    pictureBox_->setPicture(picture.picture);
    if (moving()) {
        due_.start(picture.delayMs);
        composeNextFrame();
    }
    emit motionChanged(moving(), paused_);
}

void PicturePlayer::setPaused(bool paused) {
    if (!moving() || paused == paused_) {
        return;
    }
    paused_ = paused;
    if (paused_) {
        // remainingTime gives -1 for an inactive timer, which here means the turn has already
        // come, so 0 is kept; resuming then goes straight to showFrameAhead.
        remainingMs_ = due_.isActive() ? std::max(due_.remainingTime(), 0) : 0;
        due_.stop();
    } else if (dueReached_) {
        showFrameAhead();
    } else {
        due_.start(remainingMs_);
    }
    emit motionChanged(moving(), paused_);
}

void PicturePlayer::composeNextFrame() {
    stepping_.start(
        [playback = stage_.shown().playback](const std::stop_token&) {
            // One frame is bounded in time by the walk's limits: no stop is needed.
            FrameStep step;
            step.frame = playback->next();
            step.outcome = playback->outcome();
            return step;
        },
        [this](const FrameStep& step) { takeStep(step); });
}

void PicturePlayer::takeStep(const FrameStep& step) {
    // No frame means played out; the timer's next firing finds nothing ahead, so the last frame
    // stays.
    if (!step.frame) {
        // Played out: the last frame stays. A GIF that failed half way says why.
        if (!step.outcome.ok()) {
            emit failed({Operation::playGif, gifReason(step.outcome)});
        }
        return;
    }
    ahead_ = step.frame;
    showFrameAhead();
}

void PicturePlayer::showFrameAhead() {
    if (paused_ || !dueReached_ || !ahead_) {
        return;
    }
    pictureBox_->setPicture(std::move(ahead_->image));
    due_.start(ahead_->delayMs);
    ahead_.reset();
    dueReached_ = false;
    composeNextFrame();
    emit frameShown();
}

}  // namespace moxilo::app
