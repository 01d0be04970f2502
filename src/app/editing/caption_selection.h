#pragma once
// Selecting, moving and resizing the captions: the eight handles around the
// selected caption, the drags started by a press on a caption or a
// handle, and the arrow keys. Owns the selection's state.

#include <QObject>
#include <QPoint>
#include <QRect>

#include <array>

#include "moxilo/captions/handles.h"

class QWidget;

namespace moxilo::app {

class CaptionDrag;
class TransparentLabel;

using Handles = std::array<TransparentLabel*, captions::kHandleCount>;  // by captions::HandleId

class CaptionSelection : public QObject {
    Q_OBJECT
public:
    // `keyTarget` takes the focus at a press, so the arrow keys work at once.
    CaptionSelection(const Handles& handles, QWidget& keyTarget, QObject* parent);

    // Places and shows the handles around the selected caption, unless no
    // caption is selected or they are laid out already.
    void layOutHandles();
    void hideHandles();

    void pressCaption(TransparentLabel* caption, QPoint pressGlobal);
    // Selects `caption` as a press does, without a drag: for its menu.
    void select(TransparentLabel* caption);
    void pressHandle(captions::HandleId pressed, QPoint pressGlobal);
    void pressKey(int key, Qt::KeyboardModifiers modifiers);
    // Puts `caption` at `place`; the handles follow when they stand around it.
    void place(TransparentLabel* caption, const QRect& place);
    // Moves or resizes `caption` to `place` as a drag would, reported as one.
    void placeAsDragged(TransparentLabel* caption, const QRect& place);

signals:
    // A drag or an arrow key moved or resized `caption`, which was at `before`.
    void captionPlaced(moxilo::app::TransparentLabel* caption, QRect before, bool byKeys);

private:
    [[nodiscard]] TransparentLabel* handle(captions::HandleId id) const {
        return handles_[static_cast<std::size_t>(id)];
    }
    void take(TransparentLabel* caption);
    // Lays out the handles afresh and reports a change of place since `before`.
    void settle(TransparentLabel* caption, const QRect& before, bool byKeys);
    void layOutAfresh();

    Handles handles_;
    QWidget& keyTarget_;
    CaptionDrag* drag_;
    TransparentLabel* selected_ = nullptr;  // a control of the window, which outlives this
    // True once the handles have been laid out for the selected caption's
    // current state; it does not say whether they are visible.
    bool handlesLaidOut_ = false;
};

}  // namespace moxilo::app
