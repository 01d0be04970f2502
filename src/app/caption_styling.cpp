/*
 * Wires each caption's text box, colour picker and size spinner straight to that caption, and the
 * one bold box to both captions. A font size step is worked out from the caption's current height
 * and is not kept in the spinner.
 */
#include "caption_styling.h"

#include <QCheckBox>
#include <QLineEdit>

#include "moxilo/captions/font_size.h"
#include "widgets/colour_picker.h"
#include "widgets/transparent_label.h"
#include "widgets/up_down_control.h"

namespace moxilo::app {

CaptionStyling::CaptionStyling(const std::array<StyledCaption, 2>& captions, QCheckBox* bold,
                               QObject* parent)
    : QObject(parent) {
    for (const StyledCaption& styled : captions) {
        TransparentLabel* caption = styled.caption;
        connect(styled.textBox, &QLineEdit::textChanged, caption, &TransparentLabel::setText);
        connect(styled.colourPicker, &ColourPicker::colourChosen, caption,
                &TransparentLabel::setTextColour);
        connect(styled.sizeSpinner, &UpDownControl::arrowPressed, caption,
                [caption](int argument) { stepSize(*caption, argument); });
    }
    // The array is captured by copy, so the lambda still has both captions after the constructor
    // returns.
    connect(bold, &QCheckBox::clicked, this, [bold, captions] {
        const bool ticked = bold->isChecked();  // read once: both captions get the same
        for (const StyledCaption& styled : captions) {
            styled.caption->setBold(ticked);
        }
    });
}

// Every step starts from the caption's own font; the spinner keeps no number.
void CaptionStyling::stepSize(TransparentLabel& caption, int arrowArgument) {
    // The caption's vertical logical DPI goes in along with the height and the arrow argument.
    caption.setFontHeight(
        captions::steppedFontHeight(caption.fontHeight(), arrowArgument, caption.logicalDpiY()));
}

}  // namespace moxilo::app
