#include "moxilo/export/frame_layers.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <utility>

#include "logical_size.h"

namespace moxilo::exporting {
namespace {

QSize devicePixels(QSize logical, qreal ratio) {
    return (QSizeF(logical) * ratio).toSize();
}

// The frame as the window draws it beneath its children: the window's
// background and the frame's own drawing, as a grab of the window has them.
QImage beneathOf(QWidget& frame) {
    const qreal ratio = frame.devicePixelRatioF();
    QPixmap drawn(devicePixels(frame.size(), ratio));
    drawn.setDevicePixelRatio(ratio);
    frame.render(&drawn, QPoint(), QRegion(frame.rect()), QWidget::DrawWindowBackground);
    return drawn.toImage();
}

// The window's children stacked above `frame` that reach over it and are not
// hidden (as a grab of the window draws them, shown or not), each drawn in its
// place over a transparent frame, at device pixels.
QImage aboveOf(const QWidget& frame) {
    const qreal ratio = frame.devicePixelRatioF();
    QImage above(devicePixels(frame.size(), ratio), QImage::Format_ARGB32_Premultiplied);
    above.setDevicePixelRatio(ratio);
    above.fill(Qt::transparent);
    bool overFrame = false;
    for (QObject* child : frame.parentWidget()->children()) {  // the lowest first
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget == &frame) {
            overFrame = true;
        } else if (overFrame && widget != nullptr && !widget->isWindow() && !widget->isHidden() &&
                   widget->geometry().intersects(frame.geometry())) {
            widget->render(&above, widget->pos() - frame.pos(), QRegion(widget->rect()),
                           QWidget::DrawChildren);
        }
    }
    above.setDevicePixelRatio(1.0);  // laid over the frame pixel for pixel
    return above;
}

}  // namespace

FrameLayers takeFrameLayers(QWidget& frame, const QWidget& box, QSize size) {
    if (frame.parentWidget() == nullptr || frame.size().isEmpty() || size.isEmpty()) {
        return {};
    }
    return {beneathOf(frame), aboveOf(frame), QRect(box.mapTo(&frame, QPoint(0, 0)), box.size()),
            size};
}

QImage composeFrame(const FrameLayers& layers, const QImage& picture) {
    if (layers.beneath.isNull()) {
        return {};
    }
    QImage canvas = layers.beneath;
    if (!picture.isNull()) {
        // As the picture box paints it.
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(layers.box, picture);
    }
    canvas.setDevicePixelRatio(1.0);
    {
        QPainter painter(&canvas);
        painter.drawImage(QPoint(0, 0), layers.above);
    }
    return atLogicalSize(std::move(canvas), layers.size);
}

}  // namespace moxilo::exporting
