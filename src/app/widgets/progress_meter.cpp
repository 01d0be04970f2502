/*
 * Keeps the raw position in position_, while the bar draws it clamped to 0..kFullPosition.
 */
#include "progress_meter.h"

#include <algorithm>

namespace moxilo::app {

ProgressMeter::ProgressMeter(QWidget* parent) : QProgressBar(parent) {
    setRange(0, kFullPosition);
    setValue(0);
    setTextVisible(false);
    setOrientation(Qt::Horizontal);
    setAlignment(Qt::AlignCenter);
}

void ProgressMeter::setPosition(int position) {
    position_ = position;
    // Position 14 is kept as 14 but drawn as 10.
    setValue(std::clamp(position, minimum(), maximum()));
}

void ProgressMeter::showFailure(const QString& text) {
    setFormat(text);
    setTextVisible(!text.isEmpty());
}

}  // namespace moxilo::app
