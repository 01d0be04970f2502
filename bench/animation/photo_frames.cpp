/*
 * Builds captioned frames from a photograph for the GIF benchmarks. panWindow picks the part of
 * the photo a frame shows, and viewOf crops that part and resizes it. photoFrames steps through
 * the pan, either taking a new view for every frame or keeping the first view and pasting in only
 * a small patch of the moving one. It then paints the same caption over each frame with one
 * CaptionDrawing.
 */
#include "photo_frames.h"

#include <QDir>
#include <QFont>
#include <QPainter>

#include <algorithm>

#include "moxilo/captions/caption_look.h"
#include "moxilo/captions/caption_painting.h"

namespace moxilo::bench {
namespace {

// The window starts at this share of the photo's height and closes in to the smaller one.
constexpr double kFirstWindowShare = 0.785;
constexpr double kLastWindowShare = 0.55;
constexpr int kCaptionOutline = 3;
constexpr double kCaptionHeightShare = 0.13;

// The part of `photo` that frame `step` (0 to 1) of the pan shows, with the aspect of `size`.
QRect panWindow(QSize photo, QSize size, double step) {
    // For a 1000 x 800 photo and a 280 x 220 frame, step 0 gives a 799 x 628 window at (0, 34) and
    // step 1 gives a 560 x 440 window at (440, 288).
    const double share = kFirstWindowShare + (kLastWindowShare - kFirstWindowShare) * step;
    const int height = static_cast<int>(photo.height() * share);
    // Clamped so a wide frame over a narrow photo never asks for more width than the photo has;
    // the aspect then no longer matches, and the scaling stretches the view.
    const int width = std::min(photo.width(), height * size.width() / size.height());
    const int left = static_cast<int>((photo.width() - width) * step);
    const int top = static_cast<int>((photo.height() - height) * (0.2 + 0.6 * step));
    return {left, top, width, height};
}

QImage viewOf(const QImage& photo, QSize size, double step) {
    return photo.copy(panWindow(photo.size(), size, step))
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

captions::CaptionText captionText(QSize size) {
    captions::CaptionText caption;
    caption.text = QStringLiteral("我太难了 caption");
    // A 220-pixel frame gets a 28-pixel font (28.6 truncated).
    caption.font.setPixelSize(static_cast<int>(size.height() * kCaptionHeightShare));
    caption.font.setBold(true);
    caption.fill = Qt::white;
    caption.look.outlineColour = QColor(20, 20, 20);
    caption.look.outlineWidth = kCaptionOutline;
    return caption;
}

}  // namespace

QImage benchPhoto(const QString& name) {
    return QImage(QDir(QStringLiteral(MOXILO_BENCH_DATA)).filePath(name));
}

std::vector<QImage> photoFrames(const QImage& photo, QSize size, PhotoMotion motion, int count) {
    const captions::CaptionText caption = captionText(size);
    // Twice the font's share, along the bottom edge: 57 pixels on a 220-pixel frame.
    const int captionHeight = static_cast<int>(size.height() * 2 * kCaptionHeightShare);
    const QRect bounds(0, size.height() - captionHeight, size.width(), captionHeight);
    const captions::CaptionPlace place{captions::textBoxWithin(bounds, caption.look), bounds,
                                       bounds};
    // The patch that moves in the mostly still face: a fifth of each side, above the caption.
    const QRect patch(size.width() * 2 / 5, size.height() / 4, size.width() / 5, size.height() / 5);
    const QImage still = viewOf(photo, size, 0);
    captions::CaptionDrawing drawing;
    std::vector<QImage> frames;
    frames.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Runs from 0 on the first frame to 1 on the last; with a single frame it stays at 0,
        // which avoids dividing by zero.
        const double step = count > 1 ? static_cast<double>(i) / (count - 1) : 0;
        QImage frame = motion == PhotoMotion::throughout ? viewOf(photo, size, step) : still.copy();
        QPainter painter(&frame);
        if (motion == PhotoMotion::smallPart) {
            // The source rectangle and the target point name the same patch, so the moving view
            // shows through in place.
            painter.drawImage(patch.topLeft(), viewOf(photo, size, step), patch);
        }
        drawing.paint(painter, place, caption);
        // Ended before the move, so the painter is no longer working on the image when it goes
        // into the vector.
        painter.end();
        frames.push_back(std::move(frame));
    }
    return frames;
}

}  // namespace moxilo::bench
