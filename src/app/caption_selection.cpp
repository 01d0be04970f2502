/*
 * Tracks which caption is selected and acts on the window's press, hover and key signals. A press
 * on a caption selects it and starts a move drag; a press on a handle resizes the selected
 * caption; arrow keys nudge it. The handles are laid out once for each state of the caption, and
 * every drag callback or nudge clears that through layOutAfresh so they follow it.
 */
#include "caption_selection.h"

#include "main_window.h"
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

CaptionSelection::CaptionSelection(MainWindow& window)
    : QObject(&window),
      window_(window),
      controls_(window.controls()),
      drag_(new CaptionDrag(this)) {
    connect(&window, &MainWindow::captionPressed, this, &CaptionSelection::pressCaption);
    connect(&window, &MainWindow::captionHovered, this, &CaptionSelection::layOutHandles);
    connect(&window, &MainWindow::handlePressed, this, &CaptionSelection::pressHandle);
    connect(&window, &MainWindow::backgroundPressed, this, &CaptionSelection::hideHandles);
    connect(&window, &MainWindow::keyPressed, this, &CaptionSelection::pressKey);
}

void CaptionSelection::layOutHandles() {
    // Repeated hovers lay the handles out only once, until layOutAfresh clears the flag.
    if (selected_ == nullptr || handlesShown_) {
        return;
    }
    captions::HandleSizes sizes{};
    for (std::size_t offset = 0; offset < captions::kHandleCount; ++offset) {
        const QSize size = controls_.handles[offset]->size();
        sizes[offset] = {size.width(), size.height()};
    }
    // A placement with no top-left position hides its handle instead.
    for (const captions::HandlePlacement& placement :
         captions::layOutHandles(toRect(selected_->geometry()), sizes)) {
        TransparentLabel* handle = controls_.handle(placement.handle);
        if (placement.topLeft) {
            handle->move(placement.topLeft->x, placement.topLeft->y);
            handle->show();
            handle->raise();
        } else {
            handle->hide();
        }
    }
    handlesShown_ = true;
}

void CaptionSelection::hideHandles() {
    // handlesShown_ stays true here, so a later hover does not bring the handles back; only
    // layOutAfresh does.
    for (TransparentLabel* handle : controls_.handles) {
        handle->hide();
    }
}

void CaptionSelection::layOutAfresh() {
    handlesShown_ = false;
    layOutHandles();
}

void CaptionSelection::pressCaption(TransparentLabel* caption, QPoint pressGlobal) {
    selected_ = caption;
    caption->raise();
    window_.setFocus(Qt::MouseFocusReason);  // so the arrow keys work at once
    // The caption is both the grip and the moved widget; the callback makes the handles follow it.
    drag_->start(caption, caption, captions::kMoveGrip, pressGlobal, [this] { layOutAfresh(); });
}

void CaptionSelection::pressHandle(captions::HandleId handle, QPoint pressGlobal) {
    // Kept even when no caption is selected and no drag starts.
    pressedHandle_ = handle;
    if (selected_ == nullptr) {
        return;  // handles show only around a selected caption
    }
    window_.setFocus(Qt::MouseFocusReason);
    drag_->start(controls_.handle(handle), selected_, captions::handleTraits(handle).sides,
                 pressGlobal, [this] { layOutAfresh(); });
}

void CaptionSelection::pressKey(int key, Qt::KeyboardModifiers modifiers) {
    if (selected_ == nullptr || !controls_.handle(captions::HandleId::TopLeft)->isVisible()) {
        return;
    }
    const auto nudged =
        captions::nudgedRect(toRect(selected_->geometry()), static_cast<Qt::Key>(key), modifiers);
    // Keys that nudgedRect does not handle leave the caption untouched.
    if (!nudged) {
        return;
    }
    selected_->setGeometry(nudged->left, nudged->top, nudged->width, nudged->height);
    layOutAfresh();
}

}  // namespace moxilo::app
