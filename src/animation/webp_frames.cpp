#include "webp_frames.h"

#include <sys/mman.h>
#include <webp/decode.h>

#include <cstdint>
#include <cstring>

#include "moxilo/animation/gif_frame_walk.h"
#include "moxilo/animation/gif_limits.h"

namespace moxilo::animation {
namespace {

// libwebp copies the whole canvas for every frame it composes, at a small part of what
// decoding a pixel costs: the budget counts those copies at this share, so a small canvas
// of many frames plays while a huge canvas of many tiny frames is refused before decoding.
constexpr std::int64_t kCanvasCopiesPerDecodedPixel = 4;

struct DemuxerDeleter {
    void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};
using Demuxer = std::unique_ptr<WebPDemuxer, DemuxerDeleter>;

class FrameIterator {
public:
    FrameIterator() = default;
    FrameIterator(const FrameIterator&) = delete;
    FrameIterator& operator=(const FrameIterator&) = delete;
    ~FrameIterator() { WebPDemuxReleaseIterator(&iterator_); }
    WebPIterator* get() { return &iterator_; }
    const WebPIterator* operator->() const { return &iterator_; }

private:
    WebPIterator iterator_{};
};

// Memory mapped with its pages in place, for the canvas.
struct Mapping {
    void* address;
    std::size_t size;
};

// A transparent canvas whose pages are all put in place by one call: touching a fresh page
// costs a fault each, which on a virtual machine took longer than the whole animation's
// copies into the canvas. Fresh anonymous memory is zero, which is transparent.
QImage transparentCanvas(QSize size) {
    const auto bytes = static_cast<std::size_t>(size.width()) * size.height() * 4;
    void* address = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (address == MAP_FAILED) {
        return {};
    }
    auto mapping = std::make_unique<Mapping>(Mapping{address, bytes});
    QImage canvas(
        static_cast<uchar*>(address), size.width(), size.height(), qsizetype{size.width()} * 4,
        QImage::Format_ARGB32_Premultiplied,
        [](void* info) {
            const std::unique_ptr<Mapping> owned(static_cast<Mapping*>(info));
            munmap(owned->address, owned->size);
        },
        mapping.get());
    if (canvas.isNull()) {
        munmap(address, bytes);
        return {};
    }
    static_cast<void>(mapping.release());  // the canvas's clean-up owns it now
    return canvas;
}

WebPData webpDataOf(std::span<const char> bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// WebP counts the plays (0: forever), a GIF the repeats after the first.
std::optional<int> gifLoopCountOf(const WebPDemuxer& demuxer) {
    if ((WebPDemuxGetI(&demuxer, WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG) == 0) {
        return std::nullopt;
    }
    const auto plays = static_cast<int>(WebPDemuxGetI(&demuxer, WEBP_FF_LOOP_COUNT));
    if (plays == 1) {
        return std::nullopt;
    }
    return plays == 0 ? 0 : plays - 1;
}

// Walks the frames' headers, stopping at the first limit passed.
void lookAtFrames(const WebPDemuxer& demuxer, WebpLook& look) {
    const QSize canvas = look.summary.screenSize;
    const std::int64_t canvasCopy =
        std::int64_t{canvas.width()} * canvas.height() / kCanvasCopiesPerDecodedPixel;
    const auto frameCount = static_cast<int>(WebPDemuxGetI(&demuxer, WEBP_FF_FRAME_COUNT));
    std::int64_t composedPixels = 0;
    for (int number = 1; number <= frameCount; ++number) {
        if (number > kMaxFrames) {
            look.summary.outcome = {GifProblem::tooManyFrames};
            return;
        }
        FrameIterator frame;
        if (WebPDemuxGetFrame(&demuxer, number, frame.get()) == 0 || frame->complete == 0) {
            look.summary.outcome = {GifProblem::cutShort};
            return;
        }
        const QRect area(frame->x_offset, frame->y_offset, frame->width, frame->height);
        if (!QRect(QPoint(0, 0), canvas).contains(area)) {
            look.summary.outcome = {GifProblem::damaged};
            return;
        }
        if (number > 1) {
            composedPixels += std::int64_t{area.width()} * area.height() + canvasCopy;
            if (composedPixels > kMaxComposedPixels) {
                look.summary.outcome = {GifProblem::framesTooLarge};
                return;
            }
        }
        look.places.push_back({area, frame->dispose_method == WEBP_MUX_DISPOSE_BACKGROUND});
        look.summary.frameCount = number;
    }
}

}  // namespace

bool isWebp(std::span<const char> bytes) {
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

WebpLook lookAtWebp(std::span<const char> bytes) {
    WebpLook look;
    if (!isWebp(bytes)) {
        look.summary.outcome = {GifProblem::notGif};
        return look;
    }
    if (std::ssize(bytes) > kMaxFileBytes) {
        look.summary.outcome = {GifProblem::fileTooLarge};
        return look;
    }
    const WebPData data = webpDataOf(bytes);
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    const Demuxer demuxer(WebPDemuxPartial(&data, &state));
    if (!demuxer || state == WEBP_DEMUX_PARSE_ERROR) {
        look.summary.outcome = {state == WEBP_DEMUX_PARSE_ERROR ? GifProblem::damaged
                                                                : GifProblem::cutShort};
        return look;
    }
    look.summary.screenSize =
        QSize(static_cast<int>(WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_WIDTH)),
              static_cast<int>(WebPDemuxGetI(demuxer.get(), WEBP_FF_CANVAS_HEIGHT)));
    look.summary.loopCount = gifLoopCountOf(*demuxer);
    if (look.summary.screenSize.width() > kMaxScreenSide ||
        look.summary.screenSize.height() > kMaxScreenSide) {
        look.summary.outcome = {GifProblem::screenTooLarge};
        return look;
    }
    lookAtFrames(*demuxer, look);
    if (look.summary.outcome.ok() && state != WEBP_DEMUX_DONE) {
        look.summary.outcome = {GifProblem::cutShort};
    }
    return look;
}

WebpFrameWalk::WebpFrameWalk(std::span<const char> bytes) : look_(lookAtWebp(bytes)) {
    if (look_.places.empty()) {
        outcome_ = look_.summary.outcome;
        return;
    }
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    // Premultiplied BGRA is, in memory, Qt's premultiplied ARGB32 on this byte order.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    options.color_mode = MODE_bgrA;
    options.use_threads = 0;
    const WebPData data = webpDataOf(bytes);
    decoder_.reset(WebPAnimDecoderNew(&data, &options));
    if (!decoder_) {
        // It takes whole files only: one cut short gives no frame, and says so.
        outcome_ =
            look_.summary.outcome.ok() ? GifOutcome{GifProblem::damaged} : look_.summary.outcome;
        return;
    }
    canvas_ = transparentCanvas(look_.summary.screenSize);
}

WebpFrameWalk::~WebpFrameWalk() = default;

void WebpFrameWalk::restart() {
    if (decoder_) {
        WebPAnimDecoderReset(decoder_.get());
        // Untouched since it was made transparent until a frame is copied in.
        if (framesDecoded_ > 0) {
            canvas_.fill(Qt::transparent);
        }
        outcome_ = {};
    }
    changed_ = {};
    framesDecoded_ = 0;
    lastTimestampMs_ = 0;
    delayMs_ = 0;
}

bool WebpFrameWalk::next() {
    if (!decoder_ || !outcome_.ok()) {
        return false;
    }
    if (framesDecoded_ == std::ssize(look_.places)) {
        outcome_ = look_.summary.outcome;
        return false;
    }
    std::uint8_t* pixels = nullptr;
    int timestampMs = 0;
    if (WebPAnimDecoderGetNext(decoder_.get(), &pixels, &timestampMs) == 0) {
        outcome_ = {GifProblem::damaged};
        return false;
    }
    const auto index = static_cast<std::size_t>(framesDecoded_);
    changed_ = index == 0 ? QRegion(canvas_.rect()) : QRegion(look_.places[index].area);
    if (index > 0 && look_.places[index - 1].disposeToBackground) {
        changed_ += look_.places[index - 1].area;
    }
    // Only what changed is copied out of the decoder's canvas.
    const qsizetype rowBytes = qsizetype{canvas_.width()} * 4;
    for (const QRect& area : changed_) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            std::memcpy(canvas_.scanLine(y) + qsizetype{area.left()} * 4,
                        pixels + y * rowBytes + qsizetype{area.left()} * 4,
                        static_cast<std::size_t>(area.width()) * 4);
        }
    }
    const int delay = timestampMs - lastTimestampMs_;
    lastTimestampMs_ = timestampMs;
    delayMs_ = delay < kFastestDelayMs ? kSlowDelayMs : delay;
    ++framesDecoded_;
    return true;
}

}  // namespace moxilo::animation
