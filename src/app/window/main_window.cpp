#include "window/main_window.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "moxilo/captions/handles.h"
#include "widgets/transparent_label.h"
#include "window/control_factory.h"

namespace moxilo::app {
namespace {

using CreatedControls = std::map<std::string_view, QObject*>;

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : TemplateSizedWindow(QSize(kClientWidth, kClientHeight), parent,
                          Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                              Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("MoxiloV1.0"));
    setFocusPolicy(Qt::ClickFocus);
    resize(kClientWidth, kClientHeight);
    keepDragResizingOff();
    createControls();
    connect(controls_.aboutButton, &QPushButton::clicked, this, &MainWindow::showAbout);
}

void MainWindow::createControls() {
    CreatedControls created;
    for (const ControlEntry& entry : controlTable()) {
        auto* parent =
            entry.parent.empty() ? this : qobject_cast<QWidget*>(created.at(entry.parent));
        QObject* object = makeControl(entry, parent);
        if (entry.kind == ControlKind::Caption || entry.kind == ControlKind::Handle ||
            entry.kind == ControlKind::GroupBox || entry.kind == ControlKind::PictureBox) {
            object->installEventFilter(this);
        }
        created.emplace(entry.name, object);
        if (!entry.bind(controls_, object)) {
            std::abort();  // the row's kind makes another type than its field's
        }
    }
    // The first control of the template lies on top of the stacking order.
    const auto table = controlTable();
    // NOLINTNEXTLINE(modernize-loop-convert): backwards, without range adaptors
    for (auto entry = table.rbegin(); entry != table.rend(); ++entry) {
        if (auto* widget = qobject_cast<QWidget*>(created.at(entry->name))) {
            widget->raise();
        }
    }
}

bool MainWindow::isCaption(const QObject* object) const {
    return object == controls_.caption1 || object == controls_.caption2;
}

std::optional<captions::HandleId> MainWindow::handleOf(const QObject* object) const {
    const auto* const found = std::ranges::find(controls_.handles, object);
    if (found == controls_.handles.end()) {
        return std::nullopt;
    }
    return static_cast<captions::HandleId>(found - controls_.handles.begin());
}

// NOLINTNEXTLINE(readability-make-member-function-const): it restacks the captions
void MainWindow::raiseCaptions() {
    controls_.caption1->raise();
    controls_.caption2->raise();
}

void MainWindow::showAbout() {
    QMessageBox about(QMessageBox::Information, QStringLiteral("关于"),
                      QStringLiteral("MoxiloV1.0\n"
                                     "浏览表情目录，为表情配上两行文字，复制后粘贴到聊天窗口。\n"
                                     "版本 1.0.0"),
                      QMessageBox::Ok);
    about.setWindowModality(Qt::ApplicationModal);
    about.exec();
}

// Only the captions, the handles, the picture frame and the picture box are
// watched. Captions and handles report through their signals; the picture
// frame and the picture box count as the window's background.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) {
                return false;
            }
            const QPoint pressGlobal = mouse->globalPosition().toPoint();
            if (isCaption(watched)) {
                emit captionPressed(static_cast<TransparentLabel*>(watched), pressGlobal);
            } else if (const auto handle = handleOf(watched)) {
                emit handlePressed(*handle, pressGlobal);
            } else if (watched == controls_.pictureFrame || watched == controls_.pictureBox) {
                emit backgroundPressed();
            } else {
                return QWidget::eventFilter(watched, event);
            }
            return true;
        }
        case QEvent::ContextMenu:
            if (!isCaption(watched)) {
                return QWidget::eventFilter(watched, event);
            }
            emit captionMenuRequested(static_cast<TransparentLabel*>(watched),
                                      static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        case QEvent::MouseMove:
            if (isCaption(watched)) {
                emit captionHovered(static_cast<TransparentLabel*>(watched));
            }
            return false;
        default:
            return QWidget::eventFilter(watched, event);
    }
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    // Presses that a control left unhandled bubble up here: only the client
    // area where no control lies counts.
    if (event->button() == Qt::LeftButton && childAt(event->position().toPoint()) == nullptr) {
        emit backgroundPressed();
    }
    QWidget::mousePressEvent(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Keys that a focused control leaves unused (Up in an edit box, Left in
    // the list) come up here as well; they are still that control's keys.
    const QWidget* focused = focusWidget();
    if (focused == nullptr || focused == this) {
        emit keyPressed(event->key(), event->modifiers());
    }
    QWidget::keyPressEvent(event);
}

}  // namespace moxilo::app
