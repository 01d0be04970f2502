/*
 * Runs one pointer drag at a time. start records the target's geometry and the press point,
 * filters the grabber's events and grabs the mouse. Each move recomputes the target's rectangle
 * with captions::draggedRect from those press-time values, so rounding never builds up over many
 * moves. finish removes the filter and the grab, forgets both widgets and runs the finished
 * callback. A start while a drag is running ends the old drag first.
 */
#include "caption_drag.h"

#include <QGuiApplication>
#include <QMouseEvent>

#include <utility>

#include "moxilo/captions/drag.h"

namespace moxilo::app {

CaptionDrag::CaptionDrag(QObject* parent) : QObject(parent) {
    // Another window taking the pointer or the focus ends the drag: the
    // release would never reach us.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                // Deactivation when no drag is running does nothing.
                if (state != Qt::ApplicationActive && active()) {
                    finish();
                }
            });
}

void CaptionDrag::start(QWidget* grabber, QWidget* target, captions::HandleSides grip,
                        QPoint pressGlobal, std::function<void()> finished) {
    // Ending the old drag first releases its grab and filter and runs its callback before its
    // fields are overwritten.
    if (active()) {
        finish();
    }
    grabber_ = grabber;
    target_ = target;
    grip_ = grip;
    pressGlobal_ = pressGlobal;
    atPress_ = target->geometry();
    finished_ = std::move(finished);
    grabber->installEventFilter(this);
    grabber->grabMouse();
}

bool CaptionDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched != grabber_) {
        return false;
    }
    switch (event->type()) {
        case QEvent::MouseMove:
            follow(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            return true;
        case QEvent::MouseButtonRelease:
            // Releases of other buttons are swallowed without ending the drag.
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                follow(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
                finish();
            }
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;  // the drag owns the mouse until the release
        // A hidden grabber would never see the release, so the drag ends here; the event still
        // goes on to the widget.
        case QEvent::Hide:
            finish();
            return false;
        default:
            return false;
    }
}

void CaptionDrag::follow(QPoint pointerGlobal) {
    if (target_.isNull()) {
        return;
    }
    // Always measured from the press-time geometry, never from the current one.
    const QRect& from = atPress_;
    const captions::Rect moved = captions::draggedRect(
        {from.x(), from.y(), from.width(), from.height()}, grip_,
        {pressGlobal_.x(), pressGlobal_.y()}, {pointerGlobal.x(), pointerGlobal.y()});
    target_->setGeometry(moved.left, moved.top, moved.width, moved.height);
}

void CaptionDrag::finish() {
    if (!grabber_.isNull()) {
        grabber_->removeEventFilter(this);
        grabber_->releaseMouse();
    }
    grabber_.clear();
    target_.clear();
    // std::exchange empties finished_ before the call, so the callback runs at most once, even if
    // it re-enters finish or starts a new drag.
    if (auto finished = std::exchange(finished_, nullptr)) {
        finished();
    }
}

}  // namespace moxilo::app
