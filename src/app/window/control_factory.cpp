/*
 * Builds the control of one ControlEntry. makeControl makes a PeriodTimer for a timer row. For any
 * other row, createWidget makes the kind's widget, and placedWidget positions it, shows or hides
 * it, enables or disables it and sets its accessible texts. Both paths set the entry's name as the
 * object name. Captions and handles are both TransparentLabels, set up differently for their
 * roles.
 */
#include "window/control_factory.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "moxilo/app/chinese_face.h"
#include "moxilo/captions/handles.h"
#include "widgets/catalogue_list.h"
#include "widgets/colour_picker.h"
#include "widgets/period_timer.h"
#include "widgets/picture_box.h"
#include "widgets/progress_meter.h"
#include "widgets/transparent_label.h"
#include "widgets/up_down_control.h"
#include "window/control_table.h"

namespace moxilo::app {
namespace {

constexpr int kCaptionFontHeight = -20;  // characters 20 pixels high

QString qstring(std::string_view utf8) {
    // Built from the view's size, so the text needs no terminating zero.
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
    // Reached only for a value the switch does not name.
    return Qt::ArrowCursor;
}

QWidget* createCaption(QWidget* parent) {
    auto* caption = new TransparentLabel(parent);
    // Captions use the Chinese face, 20-pixel characters and wrapping; mouse tracking delivers
    // moves even with no button held.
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
    // The handle's traits are found by its entry name in captions::kHandles and give the resize
    // cursor for that handle.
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
    // Neither default nor auto-default, so Enter in the window does not press it.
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

// The widget of a row, set up as the row says.
QWidget* placedWidget(const ControlEntry& entry, QWidget* parent) {
    QWidget* widget = createWidget(entry, parent);
    widget->setGeometry(entry.geometry.left, entry.geometry.top, entry.geometry.width,
                        entry.geometry.height);
    widget->setVisible(entry.visible);
    widget->setEnabled(entry.enabled);
    // The accessible name is the text, or the name when the text is empty; the description is
    // always the name.
    widget->setAccessibleName(entry.text.empty() ? qstring(entry.name) : qstring(entry.text));
    widget->setAccessibleDescription(qstring(entry.name));
    return widget;
}

}  // namespace

QObject* makeControl(const ControlEntry& entry, QWidget* parent) {
    // Timers become PeriodTimer children with no geometry, visibility or accessible texts; the
    // cast gives both branches one type.
    QObject* made = entry.kind == ControlKind::Timer
                        ? new PeriodTimer(parent)
                        : static_cast<QObject*>(placedWidget(entry, parent));
    made->setObjectName(qstring(entry.name));
    return made;
}

}  // namespace moxilo::app
