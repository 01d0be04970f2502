/*
 * Builds the actions from the kRows table and places each in the picture menu, the caption menu,
 * both, or a caption submenu, then watches the window, the menu areas and any stood-for buttons
 * through one event filter. Key presses that reach the window are matched against the actions'
 * shortcuts in pressKey. Context-menu requests in a menu area pop up the picture menu, and a
 * watched button's enabled changes are copied to the action standing for it. The constructor fills
 * the arrays and menus that action, standFor and popUpCaptionMenu read.
 */
#include "window_actions.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <map>
#include <string_view>

namespace moxilo::app {
namespace {

// Which menus show an action.
enum class Menus { None, Picture, Caption, Both };

// One row of the table: the action's text, up to two key combinations (an empty combination for
// none), which menus show it, and, for caption-menu rows, an optional submenu title. Rows sharing
// a title land in one submenu, and the checkable ones among them join one QActionGroup.
struct ActionRow {
    WindowAction action;
    const char* text;
    QKeyCombination keys = {};
    QKeyCombination otherKeys = {};
    Menus menus = Menus::None;
    // A submenu of the caption menu; its checkable rows exclude one another.
    const char* submenu = nullptr;
    bool checkable = false;
};

// Submenus are keyed by the title's text, so every row naming this title lands in the same
// submenu.
constexpr const char* kOutlineWidths = "描边粗细";

// In the order of the menus.
constexpr std::array kRows{
    ActionRow{WindowAction::Open, "打开图片…", Qt::CTRL | Qt::Key_O, {}, Menus::Picture},
    ActionRow{WindowAction::Paste, "粘贴图片", Qt::CTRL | Qt::Key_V, {}, Menus::Picture},
    ActionRow{WindowAction::Save, "保存图片…", Qt::CTRL | Qt::Key_S, {}, Menus::Picture},
    ActionRow{WindowAction::Copy, "复制图片", Qt::CTRL | Qt::Key_C, {}, Menus::Picture},
    ActionRow{WindowAction::PausePlayback, "暂停播放", {}, {}, Menus::Picture},
    ActionRow{WindowAction::Reload, "读取表情", QKeyCombination(Qt::Key_F5)},
    ActionRow{WindowAction::NextPage, "下一页", QKeyCombination(Qt::Key_PageDown)},
    ActionRow{WindowAction::PreviousPage, "上一页", QKeyCombination(Qt::Key_PageUp)},
    ActionRow{WindowAction::FacePreset, "表情包样式", {}, {}, Menus::Caption},
    ActionRow{WindowAction::OutlineColour, "描边颜色…", {}, {}, Menus::Caption},
    ActionRow{WindowAction::OutlineNone, "无", {}, {}, Menus::Caption, kOutlineWidths, true},
    ActionRow{WindowAction::Outline1, "1 像素", {}, {}, Menus::Caption, kOutlineWidths, true},
    ActionRow{WindowAction::Outline2, "2 像素", {}, {}, Menus::Caption, kOutlineWidths, true},
    ActionRow{WindowAction::Outline3, "3 像素", {}, {}, Menus::Caption, kOutlineWidths, true},
    ActionRow{WindowAction::Outline4, "4 像素", {}, {}, Menus::Caption, kOutlineWidths, true},
    ActionRow{WindowAction::Outline6, "6 像素", {}, {}, Menus::Caption, kOutlineWidths, true},
    ActionRow{WindowAction::Outline8, "8 像素", {}, {}, Menus::Caption, kOutlineWidths, true},
    ActionRow{WindowAction::Shadow, "阴影", {}, {}, Menus::Caption, nullptr, true},
    ActionRow{WindowAction::FontFamily, "字体…", {}, {}, Menus::Caption},
    ActionRow{WindowAction::Undo, "撤销", Qt::CTRL | Qt::Key_Z, {}, Menus::Both},
    ActionRow{WindowAction::Redo, "重做", Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Qt::CTRL | Qt::Key_Y,
              Menus::Both},
};

// The enumerators count from 0 in declaration order, so an action's value is its slot in actions_.
std::size_t indexOf(WindowAction action) {
    return static_cast<std::size_t>(action);
}

}  // namespace

// The actions are children of this object and the menus are children of the window, so Qt deletes
// them with their parents; no member frees them.
WindowActions::WindowActions(QWidget& window, std::initializer_list<QWidget*> menuAreas)
    : QObject(&window),
      window_(window),
      pictureMenu_(new QMenu(&window)),
      captionMenu_(new QMenu(&window)) {
    // The table needs as many rows as actions_ has slots; only the two counts are compared here.
    static_assert(kRows.size() == std::tuple_size_v<decltype(actions_)>);
    pictureMenu_->setObjectName(QStringLiteral("pictureMenu"));
    captionMenu_->setObjectName(QStringLiteral("captionMenu"));
    struct Submenu {
        QMenu* menu;
        QActionGroup* choices;  // its checkable entries, one checked at a time
    };
    std::map<std::string_view, Submenu> submenus;
    for (const ActionRow& row : kRows) {
        auto* action = new QAction(QString::fromUtf8(row.text), this);
        // A default QKeyCombination has the key Qt::Key_unknown, so rows written with {} get no
        // shortcut at all.
        if (row.keys.key() != Qt::Key_unknown) {
            QList<QKeySequence> keys{QKeySequence(row.keys)};
            // Redo is the only row with a second combination, so both Ctrl+Shift+Z and Ctrl+Y
            // trigger it.
            if (row.otherKeys.key() != Qt::Key_unknown) {
                keys.append(QKeySequence(row.otherKeys));
            }
            action->setShortcuts(keys);
            // Shown beside a menu entry; the key itself reaches the action through pressKey.
            action->setShortcutContext(Qt::WidgetShortcut);
        }
        action->setCheckable(row.checkable);
        // at() throws std::out_of_range rather than writing past the array for an enumerator
        // beyond its size.
        actions_.at(indexOf(row.action)) = action;
        if (row.menus == Menus::None) {
            continue;
        }
        // One QAction sits in both menus, so a change to its text, enabled state or check mark
        // shows in both at once.
        if (row.menus == Menus::Both) {
            pictureMenu_->addAction(action);
            captionMenu_->addAction(action);
            continue;
        }
        QMenu* menu = row.menus == Menus::Picture ? pictureMenu_ : captionMenu_;
        if (row.submenu != nullptr) {
            // made is true only for the first row with a given title, which creates the submenu at
            // that row's place in the parent menu. For the outline widths, OutlineNone creates
            // 描边粗细 and its exclusive group, and the six pixel rows after it join them.
            auto [place, made] = submenus.try_emplace(row.submenu, Submenu{});
            if (made) {
                QMenu* submenu = menu->addMenu(QString::fromUtf8(row.submenu));
                place->second = {submenu, new QActionGroup(submenu)};
            }
            menu = place->second.menu;
            // A non-checkable row in a submenu is listed there but is not made exclusive with the
            // others.
            if (row.checkable) {
                place->second.choices->addAction(action);
            }
        }
        menu->addAction(action);
    }
    // The window is watched for key presses and the menu areas for context-menu requests. A key a
    // focused child leaves unused is passed on to its parents, so it passes this filter too.
    window.installEventFilter(this);
    for (QWidget* area : menuAreas) {
        area->installEventFilter(this);
    }
}

QAction& WindowActions::action(WindowAction which) {
    return *actions_.at(indexOf(which));
}

// The button's state is copied once here, and after that the EnabledChange case of eventFilter
// keeps the action in step. Watching the button is what brings those events to the filter.
void WindowActions::standFor(WindowAction which, QAbstractButton* button) {
    QAction& standing = action(which);
    standing.setEnabled(button->isEnabled());
    connect(&standing, &QAction::triggered, button, &QAbstractButton::click);
    standIns_.emplace(button, &standing);
    button->installEventFilter(this);
}

void WindowActions::popUpCaptionMenu(QPoint globalPos) {
    captionMenu_->popup(globalPos);
}

bool WindowActions::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            // Keys reach the window when nothing has the focus, or when the
            // focused control left them unused.
            return watched == &window_ && pressKey(*static_cast<QKeyEvent*>(event));
        // The window is watched for keys only, so returning false leaves its context-menu requests
        // to its own handling.
        case QEvent::ContextMenu:
            if (watched == &window_) {
                return false;
            }
            // Any other watched object showing a menu, whether a menu area or a stood-for button,
            // gets the picture menu, and returning true keeps the request from going further.
            pictureMenu_->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        case QEvent::EnabledChange:
            // The event arrives after the change, so isEnabled already reads the new state. Only
            // buttons are keys of standIns_, so the widget cast holds for any entry found.
            if (const auto standIn = standIns_.find(watched); standIn != standIns_.end()) {
                standIn->second->setEnabled(static_cast<QWidget*>(watched)->isEnabled());
            }
            return false;
        default:
            return false;
    }
}

// The press's key and modifiers form a one-key sequence that is compared with each action's
// shortcuts, in table order, and the first match wins. For example, Ctrl+Y matches Redo's second
// sequence. A matched but disabled action still returns true, so the key is used up, while a key
// no action holds returns false and goes on to the window's own handling.
bool WindowActions::pressKey(const QKeyEvent& key) {
    const QKeySequence pressed(key.keyCombination());
    const auto* found = std::ranges::find_if(actions_, [&pressed](const QAction* action) {
        return action->shortcuts().contains(pressed);
    });
    if (found == actions_.end()) {
        return false;
    }
    if ((*found)->isEnabled()) {
        (*found)->trigger();
    }
    return true;
}

}  // namespace moxilo::app
