#pragma once
// A smooth progress bar that keeps positions above its maximum and shows them
// as full (QProgressBar itself ignores values outside its range).

#include <QProgressBar>

namespace moxilo::app {

class ProgressMeter : public QProgressBar {
    Q_OBJECT
public:
    // The range is 0 to this; a finished load shows it.
    static constexpr int kFullPosition = 10;

    explicit ProgressMeter(QWidget* parent);

    void setPosition(int position);
    [[nodiscard]] int position() const { return position_; }

    // A short text over the bar (a failed load says so); empty shows none.
    void showFailure(const QString& text);
    void clearFailure() { showFailure({}); }

private:
    int position_ = 0;
};

}  // namespace moxilo::app
