/*
 * Builds one QAction per window action from the kRows table, places the actions in the picture,
 * caption and list context menus, and routes keys and menu requests to them. The constructor walks
 * the rows in menu order. It files each action in actions_ by its enum value, and for a row with
 * choices it builds a submenu whose entries go into choices_. One event filter serves the window,
 * the given menu areas, the list and any stood-for buttons. Window key presses go to pressKey,
 * context-menu requests pop the list or picture menu, and a button's enabled changes are copied to
 * its action. The caption menu opens only through popUpCaptionMenu.
 */
#include "window/window_actions.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

namespace moxilo::app {
namespace {

// Which menus show an action: any of the picture's, a caption's and the list's.
enum class Menus : std::uint8_t {
    // Rows with None (Reload, NextPage, PreviousPage) appear in no menu and are reached only by
    // their keys.
    None = 0,
    Picture = 1,
    Caption = 2,
    List = 4,
    // The values are bits, so a combined value tests true for each of its menus; for example, Both
    // (3) & Caption (2) gives 2.
    Both = Picture | Caption,
    PictureAndList = Picture | List,
};

constexpr bool shownIn(Menus row, Menus menu) {
    return (static_cast<std::uint8_t>(row) & static_cast<std::uint8_t>(menu)) != 0;
}

// An entry of an action's submenu: its text and the value it stands for.
struct Choice {
    const char* text;
    int value;
};

struct ActionRow {
    WindowAction action;
    const char* text;
    // A default QKeyCombination carries Qt::Key_unknown, which actionOf reads as no shortcut.
    QKeyCombination keys = {};
    QKeyCombination otherKeys = {};
    Menus menus = Menus::None;
    bool checkable = false;
    // Shown instead of `text` while the action's state asks for it.
    const char* otherText = nullptr;
    // The entries of the action's submenu, which exclude one another.
    std::span<const Choice> choices = {};
};

// Each value travels with its entry into choices_ and is read back through choicesOf.
constexpr std::array kOutlineWidths{
    Choice{"无", 0},     Choice{"1 像素", 1}, Choice{"2 像素", 2}, Choice{"3 像素", 3},
    Choice{"4 像素", 4}, Choice{"6 像素", 6}, Choice{"8 像素", 8},
};

// In the order of the menus.
constexpr std::array kRows{
    ActionRow{WindowAction::Open, "打开图片…", Qt::CTRL | Qt::Key_O, {}, Menus::Picture},
    ActionRow{WindowAction::Paste, "粘贴图片", Qt::CTRL | Qt::Key_V, {}, Menus::Picture},
    ActionRow{WindowAction::Save, "保存图片…", Qt::CTRL | Qt::Key_S, {}, Menus::Picture},
    ActionRow{WindowAction::Copy, "复制图片", Qt::CTRL | Qt::Key_C, {}, Menus::Picture},
    ActionRow{.action = WindowAction::PausePlayback,
              .text = "暂停播放",
              .menus = Menus::Picture,
              .otherText = "继续播放"},
    ActionRow{WindowAction::MyFaces, "我的表情…", Qt::CTRL | Qt::Key_E, {}, Menus::PictureAndList},
    ActionRow{WindowAction::Reload, "读取表情", QKeyCombination(Qt::Key_F5)},
    ActionRow{WindowAction::NextPage, "下一页", QKeyCombination(Qt::Key_PageDown)},
    ActionRow{WindowAction::PreviousPage, "上一页", QKeyCombination(Qt::Key_PageUp)},
    ActionRow{WindowAction::FacePreset, "表情包样式", {}, {}, Menus::Caption},
    ActionRow{WindowAction::OutlineColour, "描边颜色…", {}, {}, Menus::Caption},
    ActionRow{.action = WindowAction::OutlineWidth,
              .text = "描边粗细",
              .menus = Menus::Caption,
              .choices = kOutlineWidths},
    ActionRow{WindowAction::Shadow, "阴影", {}, {}, Menus::Caption, true},
    ActionRow{WindowAction::FontFamily, "字体…", {}, {}, Menus::Caption},
    ActionRow{WindowAction::Undo, "撤销", Qt::CTRL | Qt::Key_Z, {}, Menus::Both},
    ActionRow{WindowAction::Redo, "重做", Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Qt::CTRL | Qt::Key_Y,
              Menus::Both},
};

// A submenu belongs to the first menu that shows its row.
static_assert(std::ranges::none_of(kRows, [](const ActionRow& row) {
    // A row with choices must name at least one menu, because the constructor parents its submenu
    // to menus.front().
    return !row.choices.empty() && row.menus == Menus::None;
}));

const ActionRow& rowOf(WindowAction action) {
    // Finds the row by its action field rather than by position, so the menu order of kRows does
    // not matter here.
    return *std::ranges::find(kRows, action, &ActionRow::action);
}

QAction* actionOf(const ActionRow& row, QObject* owner) {
    auto* action = new QAction(QString::fromUtf8(row.text), owner);
    // Only the second key combination is optional; Redo is the one row with both, so Ctrl+Shift+Z
    // and Ctrl+Y both trigger it.
    if (row.keys.key() != Qt::Key_unknown) {
        QList<QKeySequence> keys{QKeySequence(row.keys)};
        if (row.otherKeys.key() != Qt::Key_unknown) {
            keys.append(QKeySequence(row.otherKeys));
        }
        action->setShortcuts(keys);
        // Shown beside a menu entry; the key itself reaches the action through pressKey.
        action->setShortcutContext(Qt::WidgetShortcut);
    }
    // Shadow is the only row that sets checkable.
    action->setCheckable(row.checkable);
    return action;
}

// The row's submenu, in `menu`, with one checkable entry per choice.
QMenu* choicesMenu(const ActionRow& row, QMenu* menu, QObject* owner,
                   std::vector<ChoiceAction>& choices) {
    // The submenu is parented to the menu it first appears in, while its entries are owned by
    // `owner`; the QActionGroup makes checking one entry uncheck the others.
    auto* submenu = new QMenu(QString::fromUtf8(row.text), menu);
    auto* group = new QActionGroup(submenu);
    for (const Choice& choice : row.choices) {
        auto* entry = new QAction(QString::fromUtf8(choice.text), owner);
        entry->setCheckable(true);
        group->addAction(entry);
        submenu->addAction(entry);
        // Records each value with its entry, so callers can map a checked entry back to its value
        // through choicesOf.
        choices.push_back({choice.value, entry});
    }
    return submenu;
}

std::size_t indexOf(WindowAction action) {
    return static_cast<std::size_t>(action);
}

}  // namespace

WindowActions::WindowActions(QWidget& window, std::initializer_list<QWidget*> menuAreas,
                             QAbstractScrollArea* list)
    : QObject(&window),
      window_(window),
      pictureMenu_(new QMenu(&window)),
      captionMenu_(new QMenu(&window)),
      listMenu_(new QMenu(&window)) {
    // The table must hold one row for each action, because every row writes the actions_ slot of
    // its enum value.
    static_assert(kRows.size() == kActionCount);
    pictureMenu_->setObjectName(QStringLiteral("pictureMenu"));
    captionMenu_->setObjectName(QStringLiteral("captionMenu"));
    listMenu_->setObjectName(QStringLiteral("listMenu"));
    for (const ActionRow& row : kRows) {
        std::vector<QMenu*> menus;
        if (shownIn(row.menus, Menus::Picture)) {
            menus.push_back(pictureMenu_);
        }
        if (shownIn(row.menus, Menus::Caption)) {
            menus.push_back(captionMenu_);
        }
        if (shownIn(row.menus, Menus::List)) {
            menus.push_back(listMenu_);
        }
        // For a row with choices, the stored action is the submenu's menuAction, so adding it to
        // each menu shows the same submenu everywhere; it gets no shortcut or checkable state.
        QAction* action = row.choices.empty() ? actionOf(row, this)
                                              : choicesMenu(row, menus.front(), this,
                                                            choices_.at(indexOf(row.action)))
                                                    ->menuAction();
        actions_.at(indexOf(row.action)) = action;
        for (QMenu* menu : menus) {
            menu->addAction(action);
        }
    }
    // The window's filter catches key presses; each menu area gets the picture menu on a
    // context-menu request.
    window.installEventFilter(this);
    for (QWidget* area : menuAreas) {
        area->installEventFilter(this);
    }
    if (list != nullptr) {
        // A click's request reaches the viewport; the menu key's, the focused list.
        for (QWidget* area : {static_cast<QWidget*>(list), list->viewport()}) {
            // Both the list and its viewport are recorded, so eventFilter sends a request from
            // either to the list menu.
            area->installEventFilter(this);
            listAreas_.push_back(area);
        }
    }
}

QAction& WindowActions::action(WindowAction which) {
    return *actions_.at(indexOf(which));
}

std::span<const ChoiceAction> WindowActions::choicesOf(WindowAction which) {
    return choices_.at(indexOf(which));
}

void WindowActions::showOtherText(WindowAction which, bool other) {
    const ActionRow& row = rowOf(which);
    // Only PausePlayback has an otherText, so toggling `other` switches it between its pause and
    // resume texts.
    action(which).setText(QString::fromUtf8(other ? row.otherText : row.text));
}

void WindowActions::showSubject(WindowAction which, const QString& subject) {
    // The subject is appended straight after the row's fixed text, with no separator, and replaces
    // any earlier subject.
    action(which).setText(QString::fromUtf8(rowOf(which).text) + subject);
}

void WindowActions::standFor(WindowAction which, QAbstractButton* button) {
    QAction& standing = action(which);
    // The action copies the button's current enabled state, and eventFilter copies every later
    // change. Triggering the action clicks the button, so the button's own handlers do the work.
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
        case QEvent::ContextMenu:
            if (watched == &window_) {
                // A request on the window itself is left to the window; any other watched widget
                // that is not a list area gets the picture menu.
                return false;
            }
            (std::ranges::find(listAreas_, watched) != listAreas_.end() ? listMenu_ : pictureMenu_)
                ->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        case QEvent::EnabledChange:
            if (const auto standIn = standIns_.find(watched); standIn != standIns_.end()) {
                standIn->second->setEnabled(static_cast<QWidget*>(watched)->isEnabled());
            }
            // Returns false so the button still processes its own enabled change.
            return false;
        default:
            return false;
    }
}

bool WindowActions::pressKey(const QKeyEvent& key) {
    // Builds a one-key sequence from the press. The search takes the first action in enum order
    // whose shortcuts include it. Submenu actions have no shortcuts, so no key selects them.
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
    // A matched key is consumed even when its action is disabled, so the key does not pass on to
    // the window.
    return true;
}

}  // namespace moxilo::app
