#include "main_window.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>

#include "moxilo/app/chinese_face.h"
#include "moxilo/captions/handles.h"
#include "widgets/catalogue_list.h"
#include "widgets/colour_picker.h"
#include "widgets/period_timer.h"
#include "widgets/picture_box.h"
#include "widgets/progress_meter.h"
#include "widgets/transparent_label.h"
#include "widgets/up_down_control.h"

namespace moxilo::app {
namespace {

constexpr int kCaptionFontHeight = -20;  // characters 20 pixels high

QString qstring(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

Qt::CursorShape cursorShape(captions::CursorKind cursor) {
    switch (cursor) {
        case captions::CursorKind::DiagonalNwSe:
            return Qt::SizeFDiagCursor;
        case captions::CursorKind::DiagonalNeSw:
            return Qt::SizeBDiagCursor;
        case captions::CursorKind::Horizontal:
            return Qt::SizeHorCursor;
        case captions::CursorKind::Vertical:
            return Qt::SizeVerCursor;
    }
    return Qt::ArrowCursor;
}

QWidget* createCaption(QWidget* parent) {
    auto* caption = new TransparentLabel(parent);
    caption->setFont(inChineseFace(caption->font()));
    caption->setFontHeight(kCaptionFontHeight);
    caption->setWordWrap(true);
    caption->setMouseTracking(true);
    return caption;
}

QWidget* createHandle(QWidget* parent, const ControlEntry& entry) {
    auto* handle = new TransparentLabel(parent);
    handle->setText(qstring(entry.text));
    handle->setTextColour(QColor(0, 0, 255));
    const auto* traits =
        std::ranges::find(captions::kHandles, entry.name, &captions::HandleTraits::objectName);
    handle->setCursor(cursorShape(traits->cursor));
    return handle;
}

QWidget* createEditBox(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(std::numeric_limits<int>::max());  // no length limit
    return edit;
}

QWidget* createPushButton(QWidget* parent, const ControlEntry& entry) {
    auto* button = new QPushButton(qstring(entry.text), parent);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QWidget* createGroupBox(QWidget* parent) {
    auto* frame = new QGroupBox(parent);
    frame->setFlat(false);
    return frame;
}

QWidget* createWidget(const ControlEntry& entry, QWidget* parent) {
    switch (entry.kind) {
        case ControlKind::PushButton:
            return createPushButton(parent, entry);
        case ControlKind::CheckBox:
            return new QCheckBox(qstring(entry.text), parent);
        case ControlKind::UpDown:
            return new UpDownControl(parent);
        case ControlKind::Caption:
            return createCaption(parent);
        case ControlKind::Handle:
            return createHandle(parent, entry);
        case ControlKind::ColourPicker:
            return new ColourPicker(parent);
        case ControlKind::EditBox:
            return createEditBox(parent);
        case ControlKind::GroupBox:
            return createGroupBox(parent);
        case ControlKind::PictureBox:
            return new PictureBox(parent);
        case ControlKind::ListView:
            return new CatalogueList(parent);
        case ControlKind::ProgressBar:
            return new ProgressMeter(parent);
        case ControlKind::Timer:
            break;
    }
    std::abort();  // timers are not widgets
}

using CreatedControls = std::map<std::string_view, QObject*>;

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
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
        QObject* object = nullptr;
        if (entry.kind == ControlKind::Timer) {
            object = new PeriodTimer(this);
        } else {
            auto* parent =
                entry.parent.empty() ? this : qobject_cast<QWidget*>(created.at(entry.parent));
            QWidget* widget = createWidget(entry, parent);
            widget->setGeometry(entry.geometry.left, entry.geometry.top, entry.geometry.width,
                                entry.geometry.height);
            widget->setVisible(entry.visible);
            widget->setEnabled(entry.enabled);
            widget->setAccessibleName(entry.text.empty() ? qstring(entry.name)
                                                         : qstring(entry.text));
            widget->setAccessibleDescription(qstring(entry.name));
            if (entry.kind == ControlKind::Caption || entry.kind == ControlKind::Handle ||
                entry.kind == ControlKind::GroupBox || entry.kind == ControlKind::PictureBox) {
                widget->installEventFilter(this);
            }
            object = widget;
        }
        object->setObjectName(qstring(entry.name));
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

// Window managers and Wayland compositors alike offer maximise only to a window
// whose minimum and maximum sizes differ, so on X11 and Wayland the window sets
// only a minimum. On X11 a resize step wider than any screen keeps a drag on
// the border from changing the size; window managers leave the step out when
// they maximise. Wayland has no resize step, but there a window may stay
// smaller than the size a compositor proposes: it returns to the template size
// from any size it is given while not maximised. Other window systems keep the
// size fixed except while maximised. Controls keep their places at any size.
void MainWindow::keepDragResizingOff() {
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland"))) {
        keepsTemplateSize_ = true;
        setMinimumSize(kClientWidth, kClientHeight);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        return;
    }
    if (platform != QLatin1String("xcb")) {
        setFixedSize(kClientWidth, kClientHeight);
        return;
    }
    constexpr int kStepBeyondAnyScreen = 32767;  // the largest X11 coordinate
    setMinimumSize(kClientWidth, kClientHeight);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    create();  // the base size and the step reach the window system only from a native window
    setBaseSize(kClientWidth, kClientHeight);
    setSizeIncrement(kStepBeyondAnyScreen, kStepBeyondAnyScreen);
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

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize templateSize(kClientWidth, kClientHeight);
    if (keepsTemplateSize_ && !isMaximized() && size() != templateSize) {
        resize(templateSize);
    }
}

void MainWindow::changeEvent(QEvent* event) {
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
