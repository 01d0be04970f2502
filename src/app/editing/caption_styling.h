#pragma once
// Copies what the styling controls report into the two captions, the moment
// they report it: text, colour, size steps and boldness.

#include <QObject>

#include <array>

class QCheckBox;
class QLineEdit;

namespace moxilo::app {

class ColourPicker;
class TransparentLabel;
class UpDownControl;
struct MainWindowControls;

// One caption with the controls that style it.
struct StyledCaption {
    TransparentLabel* caption;
    QLineEdit* textBox;
    ColourPicker* colourPicker;
    UpDownControl* sizeSpinner;
};

// Caption 1 and caption 2 of the window, each with its controls.
[[nodiscard]] std::array<StyledCaption, 2> styledCaptions(const MainWindowControls& controls);

class CaptionStyling : public QObject {
    Q_OBJECT
public:
    // The bold box styles both captions whenever its ticked state changes.
    CaptionStyling(const std::array<StyledCaption, 2>& captions, QCheckBox* bold, QObject* parent);

private:
    static void stepSize(TransparentLabel& caption, int arrowArgument);
};

}  // namespace moxilo::app
