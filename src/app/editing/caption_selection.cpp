/*
 * Keeps track of which caption is selected and moves the eight handles around it. A press on a
 * caption or a handle gives the key target focus and starts a CaptionDrag. When the drag ends,
 * settle lays the handles out again and emits captionPlaced only if the box changed, so a press
 * with no movement records nothing. handlesLaidOut_ lets layOutHandles skip repeated work until
 * layOutAfresh clears the flag.
 */
#include "editing/caption_selection.h"

#include <QWidget>

#include "moxilo/captions/arrow_keys.h"
#include "moxilo/captions/handle_layout.h"
#include "widgets/caption_drag.h"
#include "widgets/transparent_label.h"

namespace moxilo::app {
namespace {

captions::Rect toRect(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

}  // namespace

CaptionSelection::CaptionSelection(const Handles& handles, QWidget& keyTarget, QObject* parent)
    : QObject(parent), handles_(handles), keyTarget_(keyTarget), drag_(new CaptionDrag(this)) {}

void CaptionSelection::layOutHandles() {
    if (selected_ == nullptr || handlesLaidOut_) {
        return;
    }
    captions::HandleSizes sizes{};
    // Sizes are read in HandleId order, matching the array, so the library can place each handle
    // by its own size.
    for (std::size_t offset = 0; offset < captions::kHandleCount; ++offset) {
        const QSize size = handles_[offset]->size();
        sizes[offset] = {size.width(), size.height()};
    }
    for (const captions::HandlePlacement& placement :
         captions::layOutHandles(toRect(selected_->geometry()), sizes)) {
        TransparentLabel* placed = handle(placement.handle);
        // A placement with no top-left point means that handle has no place around this box, so it
        // is hidden.
        if (placement.topLeft) {
            placed->move(placement.topLeft->x, placement.topLeft->y);
            placed->show();
            placed->raise();
        } else {
            placed->hide();
        }
    }
    handlesLaidOut_ = true;
}

void CaptionSelection::hideHandles() {
    for (TransparentLabel* each : handles_) {
        each->hide();
    }
}

void CaptionSelection::layOutAfresh() {
    handlesLaidOut_ = false;
    layOutHandles();
}

void CaptionSelection::take(TransparentLabel* caption) {
    selected_ = caption;
    // Raising the caption puts it above its sibling widgets.
    caption->raise();
    keyTarget_.setFocus(Qt::MouseFocusReason);  // so the arrow keys work at once
}

void CaptionSelection::pressCaption(TransparentLabel* caption, QPoint pressGlobal) {
    take(caption);
    // The caption is both the widget pressed and the one moved; before is captured at the press,
    // so settle compares the box at the drag's end against it.
    drag_->start(caption, caption, captions::kMoveGrip, pressGlobal,
                 [this, caption, before = caption->geometry()] { settle(caption, before, false); });
}

void CaptionSelection::select(TransparentLabel* caption) {
    take(caption);
    layOutAfresh();
}

void CaptionSelection::pressHandle(captions::HandleId pressed, QPoint pressGlobal) {
    if (selected_ == nullptr) {
        return;  // handles show only around a selected caption
    }
    keyTarget_.setFocus(Qt::MouseFocusReason);
    // The pressed handle is what is dragged, but the selected caption is what is resized, on the
    // sides that handle governs.
    drag_->start(handle(pressed), selected_, captions::handleTraits(pressed).sides, pressGlobal,
                 [this, caption = selected_, before = selected_->geometry()] {
                     settle(caption, before, false);
                 });
}

void CaptionSelection::pressKey(int key, Qt::KeyboardModifiers modifiers) {
    // Keys act only while the handles show, which is checked through the top-left handle.
    if (selected_ == nullptr || !handle(captions::HandleId::TopLeft)->isVisible()) {
        return;
    }
    const auto nudged =
        captions::nudgedRect(toRect(selected_->geometry()), static_cast<Qt::Key>(key), modifiers);
    // nudgedRect returns nothing for keys it does not handle, and those leave the caption where it
    // is.
    if (!nudged) {
        return;
    }
    const QRect before = selected_->geometry();
    selected_->setGeometry(nudged->left, nudged->top, nudged->width, nudged->height);
    // byKeys set to true lets the history merge successive arrow presses into one step.
    settle(selected_, before, true);
}

void CaptionSelection::settle(TransparentLabel* caption, const QRect& before, bool byKeys) {
    layOutAfresh();
    if (caption->geometry() != before) {
        emit captionPlaced(caption, before, byKeys);
    }
}

void CaptionSelection::place(TransparentLabel* caption, const QRect& place) {
    caption->setGeometry(place);
    // place emits nothing, so boxes restored by the history record no new step.
    if (caption == selected_ && handle(captions::HandleId::TopLeft)->isVisible()) {
        layOutAfresh();
    }
}

// Unlike place, this goes through settle, so the move is reported and the handles are laid out
// again around the selected caption.
void CaptionSelection::placeAsDragged(TransparentLabel* caption, const QRect& place) {
    const QRect before = caption->geometry();
    caption->setGeometry(place);
    settle(caption, before, false);
}

}  // namespace moxilo::app
