#include "caption_styling.h"

#include <QCheckBox>
#include <QLineEdit>

#include "main_window.h"
#include "moxilo/captions/font_size.h"
#include "widgets/colour_picker.h"
#include "widgets/transparent_label.h"
#include "widgets/up_down_control.h"

namespace moxilo::app {
namespace {

struct CaptionControls {
    TransparentLabel* caption;
    QLineEdit* textBox;
    ColourPicker* colourPicker;
    UpDownControl* sizeSpinner;
};

}  // namespace

CaptionStyling::CaptionStyling(MainWindow& window) : QObject(&window) {
    const MainWindowControls& controls = window.controls();
    for (const CaptionControls& styled :
         {CaptionControls{controls.caption1, controls.caption1TextBox,
                          controls.caption1ColourPicker, controls.caption1SizeSpinner},
          CaptionControls{controls.caption2, controls.caption2TextBox,
                          controls.caption2ColourPicker, controls.caption2SizeSpinner}}) {
        TransparentLabel* caption = styled.caption;
        connect(styled.textBox, &QLineEdit::textChanged, caption, &TransparentLabel::setText);
        connect(styled.colourPicker, &ColourPicker::colourChosen, caption,
                &TransparentLabel::setTextColour);
        connect(styled.sizeSpinner, &UpDownControl::arrowPressed, caption,
                [caption](int argument) { stepSize(*caption, argument); });
    }
    QCheckBox* bold = controls.boldCheckBox;
    TransparentLabel* caption1 = controls.caption1;
    TransparentLabel* caption2 = controls.caption2;
    connect(bold, &QCheckBox::clicked, this, [bold, caption1, caption2] {
        const bool ticked = bold->isChecked();  // read once: both captions get the same
        caption1->setBold(ticked);
        caption2->setBold(ticked);
    });
}

// Every step starts from the caption's own font; the spinner keeps no number.
void CaptionStyling::stepSize(TransparentLabel& caption, int arrowArgument) {
    caption.setFontHeight(
        captions::steppedFontHeight(caption.fontHeight(), arrowArgument, caption.logicalDpiY()));
}

}  // namespace moxilo::app
