#include "up_down_control.h"

#include <QBasicTimer>
#include <QMouseEvent>
#include <QStyle>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace moxilo::app {
namespace {

// One arrow of a spinner: a step as the button goes down, then more steps at
// the spin box's repeat rate while it is held. Sliding off pauses the steps
// without ending the press; coming back resumes them without an extra step.
class ArrowButton : public QToolButton {
public:
    ArrowButton(QWidget* parent, Qt::ArrowType arrow, const QString& name,
                std::function<void()> step)
        : QToolButton(parent), step_(std::move(step)) {
        setArrowType(arrow);
        setObjectName(name);
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        QToolButton::mousePressEvent(event);
        if (event->button() == Qt::LeftButton && isDown()) {
            repeat_.start(style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold), this);
            step_();
        }
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) {
            repeat_.stop();
        }
        QToolButton::mouseReleaseEvent(event);
    }

    // A hidden arrow gets no release: the press ends here.
    void hideEvent(QHideEvent* event) override {
        repeat_.stop();
        setDown(false);
        QToolButton::hideEvent(event);
    }

    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() != repeat_.timerId()) {
            QToolButton::timerEvent(event);
            return;
        }
        repeat_.start(style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate), this);
        if (isDown()) {
            step_();
        }
    }

private:
    std::function<void()> step_;
    QBasicTimer repeat_;
};

}  // namespace

UpDownControl::UpDownControl(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(
        new ArrowButton(this, Qt::UpArrow, QStringLiteral("up"), [this] { emit arrowPressed(1); }));
    layout->addWidget(new ArrowButton(this, Qt::DownArrow, QStringLiteral("down"),
                                      [this] { emit arrowPressed(-1); }));
}

}  // namespace moxilo::app
