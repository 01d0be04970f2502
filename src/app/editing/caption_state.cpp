/*
 * Reads a caption's controls and its widget into one CaptionState, and writes a state back by
 * touching only the fields that differ. Text, colour and boldness go through the controls, whose
 * styling handlers pass them on to the captions. Font height and look go straight to the caption,
 * and the place goes through the selection so the handles follow.
 */
#include "editing/caption_state.h"

#include <QCheckBox>
#include <QLineEdit>

#include "editing/caption_selection.h"
#include "editing/caption_styling.h"
#include "widgets/colour_picker.h"
#include "widgets/transparent_label.h"

namespace moxilo::app {

CaptionState captionStateOf(const StyledCaption& caption, const QCheckBox& bold) {
    return {.text = caption.textBox->text(),
            .colour = caption.colourPicker->colour(),
            .fontHeight = caption.caption->fontHeight(),
            .bold = bold.isChecked(),
            .look = caption.caption->look(),
            .place = caption.caption->geometry()};
}

void applyCaptionState(const CaptionState& state, const StyledCaption& caption, QCheckBox& bold,
                       CaptionSelection& selection) {
    // Each field is compared first, so a field that already matches is not set and triggers
    // nothing.
    if (caption.textBox->text() != state.text) {
        caption.textBox->setText(state.text);
    }
    if (caption.colourPicker->colour() != state.colour) {
        caption.colourPicker->choose(state.colour);
    }
    if (caption.caption->fontHeight() != state.fontHeight) {
        caption.caption->setFontHeight(state.fontHeight);
    }
    if (bold.isChecked() != state.bold) {
        bold.setChecked(state.bold);
    }
    if (caption.caption->look() != state.look) {
        caption.caption->setLook(state.look);
    }
    if (caption.caption->geometry() != state.place) {
        // place, not setGeometry, so the handles move along and no placement is reported.
        selection.place(caption.caption, state.place);
    }
}

}  // namespace moxilo::app
