/*
 * Draws the benchmark's captioned frames and writes a batch of them as a GIF through the library's
 * writer. The constructor paints everything that stays put into backdrop_: a gradient sky, a
 * shaded disc and a fixed grain. It also lays out the caption path once. frame() copies that
 * backdrop, draws a ball at a position set by the index, then strokes and fills the caption.
 * writtenByLibrary feeds finished frames to GifWriter in the order begin, addFrame for each frame,
 * finish, and collects the output in memory.
 */
#include "composed_frames.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>

#include "moxilo/animation/gif_writer.h"

namespace moxilo::bench {
namespace {

constexpr QSize kFrameSize(280, 220);
constexpr int kFramesPerTurn = 60;

// A fixed seed and one xorshift step per pixel give the same grain on every run, so each run
// compresses the same noise; only the low byte becomes the grey, laid over the picture at alpha
// 40.
QImage grain(QSize size) {
    QImage noise(size, QImage::Format_ARGB32_Premultiplied);
    std::uint32_t state = 2463534242U;
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state ^= state << 13U;
            state ^= state >> 17U;
            state ^= state << 5U;
            const int grey = static_cast<int>(state & 0xFFU);
            constexpr int kAlpha = 40;
            line[x] = qPremultiply(qRgba(grey, grey, grey, kAlpha));
        }
    }
    return noise;
}

}  // namespace

ComposedFrames::ComposedFrames() : backdrop_(kFrameSize, QImage::Format_RGB32) {
    QPainter painter(&backdrop_);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, kFrameSize.width(), kFrameSize.height());
    sky.setColorAt(0, QColor(250, 214, 165));
    sky.setColorAt(0.5, QColor(206, 120, 96));
    sky.setColorAt(1, QColor(64, 72, 128));
    painter.fillRect(backdrop_.rect(), sky);
    QRadialGradient face(QPointF(140, 100), 80);
    face.setColorAt(0, QColor(255, 228, 196));
    face.setColorAt(0.8, QColor(222, 170, 130));
    face.setColorAt(1, QColor(150, 100, 80, 0));
    painter.setBrush(face);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(140, 100), 80, 80);
    // Drawn last so the grain covers the sky and the disc alike.
    painter.drawImage(0, 0, grain(kFrameSize));

    QFont font;
    font.setPixelSize(28);
    font.setBold(true);
    caption_.addText(0, 0, font, QStringLiteral("我太难了 caption"));
    const QRectF bounds = caption_.boundingRect();
    // addText puts the baseline at y 0, so this centres the text across the 280-pixel width and
    // sets its baseline at 205; a path whose bounds centre at x 100 moves right by 40.
    caption_.translate(kFrameSize.width() / 2.0 - bounds.center().x(), 205);
}

QImage ComposedFrames::frame(int index) const {
    // A copy, so backdrop_ stays unchanged and frame can stay const.
    QImage frame = backdrop_.copy();
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::Antialiasing);
    // The moving part: a shaded ball going round the face.
    const double angle = 2 * std::numbers::pi * (index % kFramesPerTurn) / kFramesPerTurn;
    const QPointF centre(140 + 60 * std::cos(angle), 100 + 45 * std::sin(angle));
    // Offset up and left, with a radius past the ball's 20, so the bright spot sits off centre.
    QRadialGradient ball(centre - QPointF(6, 6), 24);
    ball.setColorAt(0, QColor(180, 230, 255));
    ball.setColorAt(1, QColor(20, 60, 140));
    painter.setBrush(ball);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(centre, 20, 20);
    // The caption: white with a dark outline.
    painter.setPen(QPen(QColor(20, 20, 20), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(caption_);
    painter.fillPath(caption_, Qt::white);
    return frame;
}

QByteArray writtenByLibrary(const std::vector<QImage>& frames, int delayMs) {
    QByteArray bytes;
    animation::GifWriter writer;
    animation::GifWriteSettings settings;
    // With no frames the size is an empty QSize; otherwise the first frame sets the size for all
    // of them.
    settings.size = frames.empty() ? QSize() : frames.front().size();
    settings.loopCount = 0;
    settings.frameTotal = static_cast<int>(frames.size());
    settings.framesAtOnce = animation::framesAtOnceHere();
    // Each later step runs only while every earlier one succeeded, so after a failure no more
    // frames reach the writer and finish is not called.
    bool ok = writer
                  .begin(
                      [&bytes](std::span<const char> data) {
                          // The sink only appends and always reports success.
                          bytes.append(data.data(), static_cast<qsizetype>(data.size()));
                          return true;
                      },
                      settings)
                  .ok();
    for (const QImage& frame : frames) {
        ok = ok && writer.addFrame(frame, delayMs).ok();
    }
    return ok && writer.finish().ok() ? bytes : QByteArray();
}

}  // namespace moxilo::bench
