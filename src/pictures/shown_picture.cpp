#include "moxilo/pictures/shown_picture.h"

#include <span>
#include <utility>

#include "moxilo/animation/gif_summary.h"
#include "moxilo/pictures/picture_decode.h"

namespace moxilo::pictures {
namespace {

ShownPicture still(QImage picture, animation::GifOutcome because = {}) {
    ShownPicture shown;
    shown.picture = std::move(picture);
    shown.stillBecause = because;
    return shown;
}

// Still or moving, with the reason a GIF that would move shows still.
ShownPicture decidedPicture(QImage picture, const QByteArray& bytes, QSize boxSize) {
    const std::span<const char> data(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // An animated WebP moves, and is held to the limits, as a GIF is.
    const std::optional<PictureFormat> format = pictureFormatOf(data);
    if (format != PictureFormat::gif && format != PictureFormat::webp) {
        return still(std::move(picture));
    }
    const animation::GifSummary summary = animation::inspectGif(data);
    // A screen past the limit stops the look before any frame is counted, so
    // a GIF past a limit is told as one whether or not it would move.
    const bool maybeMoving = summary.animated() || summary.outcome.overLimit();
    if (!maybeMoving) {
        return still(std::move(picture));
    }
    if (!summary.outcome.ok()) {
        return still(std::move(picture), summary.outcome);
    }
    auto playback = std::make_shared<FramePlayback>(bytes, boxSize);
    std::optional<PlayedFrame> first = playback->next();
    if (!first) {
        return still(std::move(picture), playback->outcome());
    }
    ShownPicture moving;
    moving.picture = std::move(first->image);
    moving.playback = std::move(playback);
    moving.delayMs = first->delayMs;
    return moving;
}

}  // namespace

ShownPicture shownPictureOf(QImage picture, const QByteArray& bytes, QSize boxSize) {
    ShownPicture shown = decidedPicture(std::move(picture), bytes, boxSize);
    if (!shown.picture.isNull()) {
        shown.bytes = bytes;
    }
    return shown;
}

}  // namespace moxilo::pictures
