#include "soft_shadow.h"

#include <QImage>
#include <QPaintDevice>
#include <QtMath>

#include <cmath>
#include <cstdint>
#include <span>

#include "moxilo/captions/box_blur.h"

namespace moxilo::captions {
namespace {

constexpr qreal kBlurRadius = 1.5;  // logical pixels per pass
constexpr int kBlurPasses = 3;      // three box passes look Gaussian
constexpr qreal kShadowOpacity = 0.6;

}  // namespace

void paintSoftShadow(QPainter& painter, const QRect& box, const QPainterPath& glyphs,
                     const QPen& outline, qreal offset) {
    // The shape goes into a mask of the box's size in device pixels, so the
    // blur's cost follows the box, not the text.
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const QSize pixels(qCeil(box.width() * ratio), qCeil(box.height() * ratio));
    if (pixels.isEmpty()) {
        return;
    }
    QImage mask(pixels, QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull()) {
        return;
    }
    mask.setDevicePixelRatio(ratio);
    mask.fill(Qt::transparent);
    {
        QPainter shape(&mask);
        shape.setRenderHint(QPainter::Antialiasing);
        shape.translate(-box.topLeft());
        QPen pen = outline;
        pen.setColor(Qt::black);
        shape.setPen(pen);
        shape.setBrush(Qt::black);
        shape.drawPath(glyphs);
    }
    auto* first = reinterpret_cast<std::uint32_t*>(mask.bits());
    const int stride = static_cast<int>(mask.bytesPerLine() / sizeof(std::uint32_t));
    boxBlur({std::span(first, static_cast<std::size_t>(mask.sizeInBytes()) / sizeof(std::uint32_t)),
             mask.width(), mask.height(), stride},
            static_cast<int>(std::lround(kBlurRadius * ratio)), kBlurPasses);
    painter.save();
    painter.setOpacity(painter.opacity() * kShadowOpacity);
    painter.drawImage(QPointF(box.topLeft()) + QPointF(offset, offset), mask);
    painter.restore();
}

}  // namespace moxilo::captions
