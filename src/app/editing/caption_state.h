#pragma once
// One caption's state as a value: what its styling controls gave it, its look
// and its place. Reading takes it from where it lives (the controls and the
// caption); applying sets it back as the user's own changes would, so the
// styling handlers carry the text, colour and boldness into the captions.

#include <QColor>
#include <QRect>
#include <QString>

#include "moxilo/captions/caption_look.h"

class QCheckBox;

namespace moxilo::app {

class CaptionSelection;
struct StyledCaption;

struct CaptionState {
    QString text;
    QColor colour;
    int fontHeight = 0;  // the size: the caption's own font, as the spinner keeps no number
    bool bold = false;   // the bold box's, which both captions share
    captions::CaptionLook look;
    QRect place;

    friend bool operator==(const CaptionState&, const CaptionState&) = default;
};

[[nodiscard]] CaptionState captionStateOf(const StyledCaption& caption, const QCheckBox& bold);

// Changes only what differs from `state`: no control is clicked and no signal of
// another object is emitted. The bold box's change styles both captions, and the
// place moves the handles along when they stand around the caption.
void applyCaptionState(const CaptionState& state, const StyledCaption& caption, QCheckBox& bold,
                       CaptionSelection& selection);

}  // namespace moxilo::app
