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
#include <span>
#include <vector>

class QAbstractButton;
class QAbstractScrollArea;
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
    MyFaces,        // opens the "我的表情" window; in the list's menu too
    Reload,
    NextPage,
    PreviousPage,
    // The caption menu's: the look of the caption it was opened on.
    FacePreset,
    OutlineColour,
    OutlineWidth,  // a submenu of widths, one checked at a time
    Shadow,
    FontFamily,
    // Both menus'.
    Undo,
    Redo,
};

// An entry of an action's submenu and the value it stands for.
struct ChoiceAction {
    int value = 0;
    QAction* action = nullptr;
};

class WindowActions : public QObject {
    Q_OBJECT
public:
    // Keys pressed in `window` trigger the actions; the picture's menu shows
    // on a context-menu request in any of `menuAreas`, the list's in `list`.
    WindowActions(QWidget& window, std::initializer_list<QWidget*> menuAreas,
                  QAbstractScrollArea* list = nullptr);

    // The row's action, to connect, aim or check.
    [[nodiscard]] QAction& action(WindowAction which);

    // The entries of the action's submenu, in the menu's order; none for an
    // action without one.
    [[nodiscard]] std::span<const ChoiceAction> choicesOf(WindowAction which);

    // The action's text while `other` is false, its other text while it holds
    // (继续播放 for 暂停播放 while a picture is paused).
    void showOtherText(WindowAction which, bool other);
    // The action's text followed by `subject` (撤销 and the step it takes back).
    void showSubject(WindowAction which, const QString& subject);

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
    static constexpr std::size_t kActionCount = static_cast<std::size_t>(WindowAction::Redo) + 1;
    std::array<QAction*, kActionCount> actions_{};
    std::array<std::vector<ChoiceAction>, kActionCount> choices_;
    QMenu* pictureMenu_;
    QMenu* captionMenu_;
    QMenu* listMenu_;
    std::vector<const QObject*> listAreas_;        // the list and its viewport
    std::map<const QObject*, QAction*> standIns_;  // by the button each stands for
};

}  // namespace moxilo::app
