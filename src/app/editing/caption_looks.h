#pragma once
// The caption menu's handlers: the outline, shadow and font family of the
// caption the menu was opened on, and the face preset. A colour goes through
// the caption's own colour picker, so the picker shows it and its usual
// handler colours the caption.

#include <QObject>
#include <QStringList>

#include <array>
#include <functional>

#include "moxilo/captions/caption_look.h"

class QColor;
class QWidget;

namespace moxilo::app {

class CaptionSelection;
class ColourPicker;
class EditHistory;
class TransparentLabel;
class WindowActions;

struct LookedCaption {
    TransparentLabel* caption = nullptr;
    ColourPicker* colourPicker = nullptr;
};

// Installed font families, those that hold Chinese characters first.
[[nodiscard]] QStringList fontFamilyChoices();

class CaptionLooks : public QObject {
    Q_OBJECT
public:
    // `window` is the dialogs' parent; the caption menu's actions come from
    // `actions`; every change is a step of `history`. A look that needs more
    // room around the text than it had resizes the caption through
    // `selection`, within `pictureFrame` where it can, in the same step.
    CaptionLooks(QWidget& window, const std::array<LookedCaption, 2>& captions,
                 WindowActions& actions, EditHistory& history, CaptionSelection& selection,
                 const QWidget& pictureFrame);

    // The caption the menu acts on from now; the menu's entries show its look.
    void aimAt(TransparentLabel* caption);

    // White letters in a black ring 3 pixels wide.
    void applyFacePreset();
    void chooseOutlineColour();
    void chooseFontFamily();

    // A colour for an outline of no width gets a width of 2 pixels, so it shows.
    void setOutlineColour(const QColor& colour);
    void setOutlineWidth(int width);
    void setShadow(bool on);
    void setFontFamily(const QString& family);

private:
    // Changes the aimed caption's look, when a caption is aimed at, and its box
    // by the change in the room the look takes around the text, so the
    // letters stay where they are and the outline and shadow show whole.
    void alterLook(const QString& stepName,
                   const std::function<void(captions::CaptionLook&)>& alter);
    void showLook();

    QWidget& window_;
    std::array<LookedCaption, 2> captions_;
    WindowActions& actions_;
    EditHistory& history_;
    CaptionSelection& selection_;
    const QWidget& pictureFrame_;
    LookedCaption aimed_;
};

}  // namespace moxilo::app
