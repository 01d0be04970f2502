#include "window/template_sized_window.h"

#include <QEvent>
#include <QGuiApplication>
#include <QResizeEvent>

namespace moxilo::app {

TemplateSizedWindow::TemplateSizedWindow(QSize templateSize, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), templateSize_(templateSize) {}

// Window managers and Wayland compositors alike offer maximise only to a window
// whose minimum and maximum sizes differ, so on X11 and Wayland the window sets
// only a minimum. On X11 a resize step wider than any screen keeps a drag on
// the border from changing the size; window managers leave the step out when
// they maximise. Wayland has no resize step, but there a window may stay
// smaller than the size a compositor proposes: it returns to the template size
// from any size it is given while not maximised. Other window systems keep the
// size fixed except while maximised. Controls keep their places at any size.
void TemplateSizedWindow::keepDragResizingOff() {
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland"))) {
        keepsTemplateSize_ = true;
        setMinimumSize(templateSize_);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        return;
    }
    if (platform != QLatin1String("xcb")) {
        setFixedSize(templateSize_);
        return;
    }
    constexpr int kStepBeyondAnyScreen = 32767;  // the largest X11 coordinate
    setMinimumSize(templateSize_);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    create();  // the base size and the step reach the window system only from a native window
    setBaseSize(templateSize_);
    setSizeIncrement(kStepBeyondAnyScreen, kStepBeyondAnyScreen);
}

void TemplateSizedWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (keepsTemplateSize_ && !isMaximized() && size() != templateSize_) {
        resize(templateSize_);
    }
}

void TemplateSizedWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) {
        return;
    }
    if (isMaximized()) {
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        keepDragResizingOff();
    }
}

}  // namespace moxilo::app
