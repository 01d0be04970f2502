#pragma once
// Selecting, moving and resizing the captions: the eight handles around the
// selected caption, the drags started by a press on a caption or a
// handle, and the arrow keys. Owns the selection's state.

#include <QObject>
#include <QPoint>

#include <optional>

#include "moxilo/captions/handles.h"

namespace moxilo::app {

class CaptionDrag;
class MainWindow;
struct MainWindowControls;
class TransparentLabel;

class CaptionSelection : public QObject {
    Q_OBJECT
public:
    explicit CaptionSelection(MainWindow& window);

    // Places and shows the handles around the selected caption, unless no
    // caption is selected or they are laid out already.
    void layOutHandles();
    void hideHandles();

    // The caption last pressed; null before the first press.
    [[nodiscard]] TransparentLabel* selectedCaption() const { return selected_; }
    // True once the handles have been laid out for the selected caption's
    // current state; it does not say whether they are visible.
    [[nodiscard]] bool handlesShown() const { return handlesShown_; }
    // The handle of the press under way (kept after it, but never read then).
    [[nodiscard]] std::optional<captions::HandleId> pressedHandle() const { return pressedHandle_; }

private:
    void pressCaption(TransparentLabel* caption, QPoint pressGlobal);
    void pressHandle(captions::HandleId handle, QPoint pressGlobal);
    void pressKey(int key, Qt::KeyboardModifiers modifiers);
    void layOutAfresh();

    MainWindow& window_;
    const MainWindowControls& controls_;
    CaptionDrag* drag_;
    TransparentLabel* selected_ = nullptr;  // a control of the window, which outlives this
    bool handlesShown_ = false;
    std::optional<captions::HandleId> pressedHandle_;
};

}  // namespace moxilo::app
