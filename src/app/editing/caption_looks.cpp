/*
 * Turns the caption menu's actions into changes to one caption's look, and records each change as
 * a step in the edit history. aimAt picks which of the two captions the menu acts on and updates
 * the outline-width and shadow entries to match it. Every setter passes through alterLook, which
 * changes a copy of the look and stops if the copy equals the original. A real change is applied
 * inside one history group, together with any resize the new look needs, so one undo takes back
 * both.
 */
#include "editing/caption_looks.h"

#include <QAction>
#include <QColorDialog>
#include <QFontDatabase>
#include <QInputDialog>
#include <QWidget>

#include <algorithm>
#include <functional>

#include "editing/caption_selection.h"
#include "editing/edit_history.h"
#include "moxilo/captions/caption_painting.h"
#include "moxilo/captions/text_room.h"
#include "widgets/colour_picker.h"
#include "widgets/transparent_label.h"
#include "window/window_actions.h"

namespace moxilo::app {
namespace {

// Outline width given when a colour is picked for an outline of width 0 or less.
constexpr int kChosenColourWidth = 2;
// Outline width of the face preset; applyFacePreset also uses it to tell that the preset is
// already in place.
constexpr int kPresetWidth = 3;

// Converts a Qt rectangle to the caption library's rectangle, so boxForRoom can work on widget
// geometry.
captions::Rect rectOf(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

}  // namespace

// Families that Qt reports as writing Simplified Chinese come first, then every other installed
// family not yet listed, so each family appears once.
QStringList fontFamilyChoices() {
    QStringList choices = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    for (const QString& family : QFontDatabase::families()) {
        if (!choices.contains(family)) {
            choices.append(family);
        }
    }
    return choices;
}

CaptionLooks::CaptionLooks(QWidget& window, const std::array<LookedCaption, 2>& captions,
                           WindowActions& actions, EditHistory& history,
                           CaptionSelection& selection, const QWidget& pictureFrame)
    : QObject(&window),
      window_(window),
      captions_(captions),
      actions_(actions),
      history_(history),
      selection_(selection),
      pictureFrame_(pictureFrame) {
    // Connects one menu action's triggered signal to a member handler; the connection ends when
    // this object is destroyed.
    const auto on = [this](WindowAction action, auto handler) {
        connect(&actions_.action(action), &QAction::triggered, this, handler);
    };
    on(WindowAction::FacePreset, &CaptionLooks::applyFacePreset);
    on(WindowAction::OutlineColour, &CaptionLooks::chooseOutlineColour);
    on(WindowAction::Shadow, &CaptionLooks::setShadow);
    on(WindowAction::FontFamily, &CaptionLooks::chooseFontFamily);
    // Each width entry captures its own value when connected, so triggering it sets exactly that
    // width.
    for (const ChoiceAction& width : actions_.choicesOf(WindowAction::OutlineWidth)) {
        connect(width.action, &QAction::triggered, this,
                [this, width = width.value] { setOutlineWidth(width); });
    }
}

void CaptionLooks::aimAt(TransparentLabel* caption) {
    // Compares each entry's caption pointer; a caption that is not one of the two, or null, leaves
    // aimed_ empty, and every handler then does nothing.
    const auto* found = std::ranges::find(captions_, caption, &LookedCaption::caption);
    aimed_ = found == captions_.end() ? LookedCaption{} : *found;
    showLook();
}

void CaptionLooks::showLook() {
    if (aimed_.caption == nullptr) {
        return;
    }
    const captions::CaptionLook& look = aimed_.caption->look();
    // Exactly the entry equal to the clamped width is checked; a width above kWidestOutline shows
    // as the widest entry, and a negative one as 0.
    for (const ChoiceAction& width : actions_.choicesOf(WindowAction::OutlineWidth)) {
        width.action->setChecked(width.value ==
                                 std::clamp(look.outlineWidth, 0, captions::kWidestOutline));
    }
    // setChecked emits toggled, not triggered, so updating the menu does not run setShadow.
    actions_.action(WindowAction::Shadow).setChecked(look.shadow);
}

void CaptionLooks::applyFacePreset() {
    if (aimed_.caption == nullptr) {
        return;
    }
    const captions::CaptionLook& current = aimed_.caption->look();
    // The text colour is read from the picker rather than from the look, because the picker's
    // handler is what colours the caption.
    if (aimed_.colourPicker->colour() == QColor(Qt::white) &&
        current.outlineColour == QColor(Qt::black) && current.outlineWidth == kPresetWidth) {
        return;  // already so: no empty step
    }
    const QString name = QStringLiteral("表情包样式");
    // group runs the lambda before returning, so capturing the local name by reference is valid.
    history_.group(name, [this, &name] {
        // Inside the group, so the colour step and the outline step are taken back together.
        aimed_.colourPicker->choose(Qt::white);
        alterLook(name, [](captions::CaptionLook& look) {
            look.outlineColour = Qt::black;
            look.outlineWidth = kPresetWidth;
        });
    });
}

void CaptionLooks::chooseOutlineColour() {
    if (aimed_.caption == nullptr) {
        return;
    }
    // The dialog opens on the current outline colour; a cancelled dialog returns an invalid colour
    // and changes nothing.
    const QColor chosen = QColorDialog::getColor(aimed_.caption->look().outlineColour, &window_,
                                                 QStringLiteral("描边颜色"));
    if (chosen.isValid()) {
        setOutlineColour(chosen);
    }
}

void CaptionLooks::chooseFontFamily() {
    if (aimed_.caption == nullptr) {
        return;
    }
    const QStringList choices = fontFamilyChoices();
    // An empty family in the look means none was chosen, so the caption widget's own font family
    // is preselected instead.
    const QString current = aimed_.caption->look().fontFamily.isEmpty()
                                ? aimed_.caption->font().family()
                                : aimed_.caption->look().fontFamily;
    bool chosen = false;
    const QString family = QInputDialog::getItem(
        &window_, QStringLiteral("字体"), QStringLiteral("字体："), choices,
        std::max<int>(0, static_cast<int>(choices.indexOf(current))), false, &chosen);
    if (chosen) {
        setFontFamily(family);
    }
}

void CaptionLooks::setOutlineColour(const QColor& colour) {
    alterLook(QStringLiteral("描边颜色"), [&colour](captions::CaptionLook& look) {
        look.outlineColour = colour;
        // For example, width 0 becomes 2, while a width already 3 stays 3.
        if (look.outlineWidth <= 0) {
            look.outlineWidth = kChosenColourWidth;
        }
    });
}

void CaptionLooks::setOutlineWidth(int width) {
    alterLook(QStringLiteral("描边粗细"),
              [width](captions::CaptionLook& look) { look.outlineWidth = width; });
}

void CaptionLooks::setShadow(bool on) {
    alterLook(QStringLiteral("阴影"), [on](captions::CaptionLook& look) { look.shadow = on; });
}

void CaptionLooks::setFontFamily(const QString& family) {
    alterLook(QStringLiteral("字体"),
              [&family](captions::CaptionLook& look) { look.fontFamily = family; });
}

void CaptionLooks::alterLook(const QString& stepName,
                             const std::function<void(captions::CaptionLook&)>& alter) {
    if (aimed_.caption == nullptr) {
        return;
    }
    TransparentLabel* caption = aimed_.caption;
    const captions::CaptionLook before = caption->look();
    captions::CaptionLook look = before;
    alter(look);
    // An unchanged look pushes no step, for example choosing the width that is already set.
    if (look == before) {
        return;
    }
    // The look, its recording and the resize all happen in one group, so a single undo restores
    // both the look and the box.
    history_.group(stepName, [&] {
        caption->setLook(look);
        history_.recordCaptions(stepName);
        // boxForRoom receives the current box, the room the old and new looks take around the
        // text, and the picture frame as bounds, and returns a box that keeps the letters in
        // place.
        const captions::Rect place =
            captions::boxForRoom(rectOf(caption->geometry()), captions::lookRoom(before),
                                 captions::lookRoom(look), rectOf(pictureFrame_.geometry()));
        // An unchanged box is skipped, which also spares laying out the handles again.
        if (place != rectOf(caption->geometry())) {
            // placeAsDragged reports the new box as a placement, so the history records it inside
            // this same group.
            selection_.placeAsDragged(caption,
                                      QRect(place.left, place.top, place.width, place.height));
        }
    });
    // Runs after the group has closed, so the menu shows the look now in effect.
    showLook();
}

}  // namespace moxilo::app
