#include "window_actions.h"

#include <QAbstractButton>
#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

#include <algorithm>

namespace moxilo::app {
namespace {

struct ActionRow {
    WindowAction action;
    const char* text;
    QKeyCombination keys;
    bool inPictureMenu;
};

// In the order of the picture frame's context menu.
constexpr std::array kRows{
    ActionRow{WindowAction::Open, "打开图片…", Qt::CTRL | Qt::Key_O, true},
    ActionRow{WindowAction::Paste, "粘贴图片", Qt::CTRL | Qt::Key_V, true},
    ActionRow{WindowAction::Save, "保存图片…", Qt::CTRL | Qt::Key_S, true},
    ActionRow{WindowAction::Copy, "复制图片", Qt::CTRL | Qt::Key_C, true},
    ActionRow{WindowAction::PausePlayback, "暂停播放", QKeyCombination(), true},
    ActionRow{WindowAction::Reload, "读取表情", QKeyCombination(Qt::Key_F5), false},
    ActionRow{WindowAction::NextPage, "下一页", QKeyCombination(Qt::Key_PageDown), false},
    ActionRow{WindowAction::PreviousPage, "上一页", QKeyCombination(Qt::Key_PageUp), false},
};

std::size_t indexOf(WindowAction action) {
    return static_cast<std::size_t>(action);
}

}  // namespace

WindowActions::WindowActions(QWidget& window, std::initializer_list<QWidget*> menuAreas)
    : QObject(&window), window_(window), menu_(new QMenu(&window)) {
    static_assert(kRows.size() == std::tuple_size_v<decltype(actions_)>);
    for (const ActionRow& row : kRows) {
        auto* action = new QAction(QString::fromUtf8(row.text), this);
        action->setShortcut(QKeySequence(row.keys));
        // Shown beside a menu entry; the key itself reaches the action through pressKey.
        action->setShortcutContext(Qt::WidgetShortcut);
        actions_.at(indexOf(row.action)) = action;
        if (row.inPictureMenu) {
            menu_->addAction(action);
        }
    }
    window.installEventFilter(this);
    for (QWidget* area : menuAreas) {
        area->installEventFilter(this);
    }
}

QAction& WindowActions::operator[](WindowAction action) const {
    return *actions_.at(indexOf(action));
}

void WindowActions::standFor(WindowAction action, QAbstractButton* button) {
    QAction& standing = (*this)[action];
    standing.setEnabled(button->isEnabled());
    connect(&standing, &QAction::triggered, button, &QAbstractButton::click);
    standIns_.emplace(button, &standing);
    button->installEventFilter(this);
}

bool WindowActions::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            // Keys reach the window when nothing has the focus, or when the
            // focused control left them unused.
            return watched == &window_ && pressKey(*static_cast<QKeyEvent*>(event));
        case QEvent::ContextMenu:
            if (watched == &window_) {
                return false;
            }
            menu_->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        case QEvent::EnabledChange:
            if (const auto standIn = standIns_.find(watched); standIn != standIns_.end()) {
                standIn->second->setEnabled(static_cast<QWidget*>(watched)->isEnabled());
            }
            return false;
        default:
            return false;
    }
}

bool WindowActions::pressKey(const QKeyEvent& key) {
    const QKeySequence pressed(key.keyCombination());
    const auto* found = std::ranges::find_if(
        actions_, [&pressed](const QAction* action) { return action->shortcut() == pressed; });
    if (found == actions_.end()) {
        return false;
    }
    if ((*found)->isEnabled()) {
        (*found)->trigger();
    }
    return true;
}

}  // namespace moxilo::app
