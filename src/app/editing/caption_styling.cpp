#include "editing/caption_styling.h"

#include <QCheckBox>
#include <QLineEdit>

#include "moxilo/captions/font_size.h"
#include "widgets/colour_picker.h"
#include "widgets/transparent_label.h"
#include "widgets/up_down_control.h"
#include "window/main_window.h"

namespace moxilo::app {

std::array<StyledCaption, 2> styledCaptions(const MainWindowControls& controls) {
    return {StyledCaption{controls.caption1, controls.caption1TextBox,
                          controls.caption1ColourPicker, controls.caption1SizeSpinner},
            StyledCaption{controls.caption2, controls.caption2TextBox,
                          controls.caption2ColourPicker, controls.caption2SizeSpinner}};
}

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
    // Its state, not a click: a step taken back sets the box without clicking it.
    connect(bold, &QCheckBox::toggled, this, [bold, captions] {
        const bool ticked = bold->isChecked();  // read once: both captions get the same
        for (const StyledCaption& styled : captions) {
            styled.caption->setBold(ticked);
        }
    });
}

// Every step starts from the caption's own font; the spinner keeps no number.
void CaptionStyling::stepSize(TransparentLabel& caption, int arrowArgument) {
    caption.setFontHeight(
        captions::steppedFontHeight(caption.fontHeight(), arrowArgument, caption.logicalDpiY()));
}

}  // namespace moxilo::app
