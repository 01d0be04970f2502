#pragma once
// The window's actions in one table: each with its text, keys and enabled
// state. The picture frame's context menu and a caption's own menu show the
// table's menu rows, and a key reaches an action only when no control used
// it: Qt passes a key a focused control leaves unused (Ctrl+C in an edit box
// is used, Page Down in an edit box is not) up to the window, where the
// table's shortcuts are looked up. Window-wide shortcuts would take keys from
// focused controls.

#include <QObject>
#include <QPoint>

#include <array>
#include <initializer_list>
#include <map>

class QAbstractButton;
class QAction;
class QKeyEvent;
class QMenu;
class QWidget;

namespace moxilo::app {

enum class WindowAction {
    Open,
    Paste,
    Save,
    Copy,
    PausePlayback,  // pauses or resumes a picture that moves
    Reload,
    NextPage,
    PreviousPage,
    // The caption menu's: the look of the caption it was opened on.
    FacePreset,
    OutlineColour,
    OutlineNone,
    Outline1,
    Outline2,
    Outline3,
    Outline4,
    Outline6,
    Outline8,
    Shadow,
    FontFamily,
    // Both menus'.
    Undo,
    Redo,
};

class WindowActions : public QObject {
    Q_OBJECT
public:
    // Keys pressed in `window` trigger the actions; the picture's menu shows
    // on a context-menu request in any of `menuAreas`.
    WindowActions(QWidget& window, std::initializer_list<QWidget*> menuAreas);

    // The row's action, to connect, aim or check.
    [[nodiscard]] QAction& action(WindowAction which);

    // The action stands for the button: triggering it clicks the button, and
    // it is enabled while the button is.
    void standFor(WindowAction which, QAbstractButton* button);

    // Shows the caption's menu at `globalPos`; whoever asks has aimed its actions.
    void popUpCaptionMenu(QPoint globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pressKey(const QKeyEvent& key);

    QWidget& window_;
    std::array<QAction*, static_cast<std::size_t>(WindowAction::Redo) + 1> actions_{};
    QMenu* pictureMenu_;
    QMenu* captionMenu_;
    std::map<const QObject*, QAction*> standIns_;  // by the button each stands for
};

}  // namespace moxilo::app
