#pragma once
// A top-level window that keeps the size of its template: the user cannot
// drag its border to another size, yet the window system may maximise it.

#include <QSize>
#include <QWidget>

namespace moxilo::app {

class TemplateSizedWindow : public QWidget {
    Q_OBJECT
public:
    TemplateSizedWindow(QSize templateSize, QWidget* parent, Qt::WindowFlags flags);

protected:
    // Sets the size limits that keep dragging from resizing the window.
    void keepDragResizingOff();
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QSize templateSize_;
    bool keepsTemplateSize_ = false;  // returns to the template size unless maximised
};

}  // namespace moxilo::app
