#include "moxilo/animation/gif_writer.h"

#include <QIODevice>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <future>
#include <system_error>
#include <thread>
#include <vector>

#include "frame_difference.h"
#include "gif_handles.h"
#include "moxilo/animation/gif_frame_walk.h"
#include "moxilo/animation/gif_limits.h"
#include "palette_quantizer.h"

namespace moxilo::animation {
namespace {

constexpr int kMaxPaletteColours = 256;
constexpr int kMaxGifWord = 0xFFFF;
constexpr int kColourResolutionBits = 8;
constexpr GifByteType kLoopApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
constexpr GifByteType kLoopSubBlockId = 1;

int delayHundredthsOf(int delayMs) {
    return std::clamp((delayMs + 5) / 10, kFastestDelayMs / 10, kMaxGifWord);
}

// One frame as it is written: the changed area, its palette and its indices.
struct FrameImage {
    QRect area;
    std::vector<QRgb> palette;
    std::vector<GifPixelType> indices;  // row by row over area
    int transparentIndex = NO_TRANSPARENT_COLOR;
};

// Makes the frames to write; its buffers are kept from one frame to the next.
class FrameImager {
public:
    // The pixels of `area` that differ from `previous` (all of them without one) in a palette
    // of their own; the others point at a transparent index, so the frame before shows
    // through. Valid until the next call.
    const FrameImage& imageOf(const QImage& current, const QImage& previous, QRect area) {
        image_.area = area;
        changed_.clear();
        isChanged_.clear();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const auto* now = reinterpret_cast<const QRgb*>(current.constScanLine(y));
            const auto* was = previous.isNull()
                                  ? nullptr
                                  : reinterpret_cast<const QRgb*>(previous.constScanLine(y));
            for (int x = area.left(); x <= area.right(); ++x) {
                const bool differs = was == nullptr || was[x] != now[x];
                isChanged_.push_back(differs);
                if (differs) {
                    changed_.push_back(now[x]);
                }
            }
        }
        const bool keepsSome = changed_.size() < isChanged_.size();
        const ReducedColours& reduced =
            reducer_.reduce(changed_, keepsSome ? kMaxPaletteColours - 1 : kMaxPaletteColours);
        image_.palette = reduced.palette;
        image_.transparentIndex =
            keepsSome ? static_cast<int>(image_.palette.size()) : NO_TRANSPARENT_COLOR;
        image_.indices.resize(isChanged_.size());
        auto nextChanged = reduced.indices.begin();
        for (std::size_t i = 0; i < isChanged_.size(); ++i) {
            image_.indices[i] =
                isChanged_[i] ? *nextChanged++ : static_cast<GifPixelType>(image_.transparentIndex);
        }
        return image_;
    }

private:
    ColourReducer reducer_;
    std::vector<QRgb> changed_;
    std::vector<bool> isChanged_;
    FrameImage image_;
};

ColourMapHandle colourMapOf(const FrameImage& image) {
    const int entries =
        static_cast<int>(image.palette.size()) + (image.transparentIndex >= 0 ? 1 : 0);
    std::array<GifColorType, kMaxPaletteColours> colours{};
    for (std::size_t i = 0; i < image.palette.size(); ++i) {
        colours[i] = {static_cast<GifByteType>(qRed(image.palette[i])),
                      static_cast<GifByteType>(qGreen(image.palette[i])),
                      static_cast<GifByteType>(qBlue(image.palette[i]))};
    }
    // giflib takes only maps of a power of two colours, two at least.
    return ColourMapHandle(GifMakeMapObject(1 << GifBitSize(std::max(entries, 2)), colours.data()));
}

// A frame on its way to the file: being reduced, then written in turn.
struct PendingFrame {
    std::future<const FrameImage*> image;
    int delayMs;
};

constexpr int kMostFramesAtOnce = 8;

}  // namespace

int framesAtOnceHere() {
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMostFramesAtOnce);
}

struct GifWriter::Output {
    GifByteSink sink;
    GifWriteSettings settings;
    GifEncoderHandle encoder;
    QImage previous;
    // One per frame reduced at once; frame n uses imager n % size, free again once frame
    // n - size is written.
    std::vector<FrameImager> imagers;
    std::size_t nextImager = 0;
    std::deque<PendingFrame> pending;  // in the order they were added
    int framesDone = 0;
    GifOutcome outcome;
    bool sinkFailed = false;

    // giflib's OutputFunc; the encoder's UserData is the output. Once the write has ended
    // early, what giflib still writes (the trailer, on closing) goes nowhere.
    static int write(GifFileType* gif, const GifByteType* bytes, int count) {
        auto& output = *static_cast<Output*>(gif->UserData);
        if (!output.outcome.ok()) {
            return count;
        }
        if (!output.sink(std::span(reinterpret_cast<const char*>(bytes), count))) {
            output.sinkFailed = true;
            return 0;
        }
        return count;
    }

    // Whether writing can go on; a stop asked for ends it here.
    bool writing() {
        if (encoder && settings.stop.stop_requested()) {
            end({GifProblem::stopped});
        }
        return encoder != nullptr;
    }

    // Why a call finds nothing to write to.
    GifOutcome refusal() const {
        return outcome.ok() ? GifOutcome{GifProblem::notWriting} : outcome;
    }

    GifOutcome end(GifOutcome why) {
        outcome = why;
        encoder.reset();
        previous = QImage();
        pending.clear();  // each waits for its reduction to end
        return outcome;
    }

    // Writes the frame added first of those on their way.
    bool writeOldest() {
        PendingFrame frame = std::move(pending.front());
        pending.pop_front();
        if (!writeFrame(*frame.image.get(), frame.delayMs)) {
            return false;
        }
        ++framesDone;
        if (settings.progress) {
            settings.progress(framesDone, settings.frameTotal);
        }
        return true;
    }

    // After a giflib call: a failure ends the write.
    bool wrote(int result) {
        if (result == GIF_ERROR || sinkFailed) {
            end({GifProblem::writeFailed});
            return false;
        }
        return true;
    }

    bool writeLoopCount(int loops) {
        const std::array<GifByteType, 3> count = {kLoopSubBlockId,
                                                  static_cast<GifByteType>(loops & 0xFF),
                                                  static_cast<GifByteType>(loops >> 8)};
        GifFileType* gif = encoder.get();
        return wrote(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE)) &&
               wrote(EGifPutExtensionBlock(gif, static_cast<int>(std::size(kLoopApplication)),
                                           kLoopApplication)) &&
               wrote(EGifPutExtensionBlock(gif, static_cast<int>(count.size()), count.data())) &&
               wrote(EGifPutExtensionTrailer(gif));
    }

    bool writeFrame(const FrameImage& image, int delayMs) {
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_DO_NOT;
        control.DelayTime = delayHundredthsOf(delayMs);
        control.TransparentColor = image.transparentIndex;
        std::array<GifByteType, 4> controlBytes{};
        const auto controlLength = EGifGCBToExtension(&control, controlBytes.data());
        const ColourMapHandle colours = colourMapOf(image);
        if (!colours) {
            end({GifProblem::writeFailed});
            return false;
        }
        GifFileType* gif = encoder.get();
        const QRect& area = image.area;
        return wrote(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(controlLength),
                                      controlBytes.data())) &&
               wrote(EGifPutImageDesc(gif, area.left(), area.top(), area.width(), area.height(),
                                      false, colours.get())) &&
               wrote(EGifPutLine(gif, const_cast<GifPixelType*>(image.indices.data()),
                                 static_cast<int>(image.indices.size())));
    }
};

GifWriter::GifWriter() : output_(std::make_unique<Output>()) {}
GifWriter::GifWriter(GifWriter&&) noexcept = default;
GifWriter& GifWriter::operator=(GifWriter&&) noexcept = default;
GifWriter::~GifWriter() = default;

const GifOutcome& GifWriter::outcome() const {
    return output_->outcome;
}

GifOutcome GifWriter::begin(GifByteSink sink, GifWriteSettings settings) {
    output_ = std::make_unique<Output>();
    Output& output = *output_;
    output.sink = std::move(sink);
    output.settings = std::move(settings);
    output.imagers.resize(
        static_cast<std::size_t>(std::clamp(output.settings.framesAtOnce, 1, kMostFramesAtOnce)));
    const QSize size = output.settings.size;
    if (size.isEmpty()) {
        return output.end({GifProblem::frameSizeMismatch});
    }
    if (size.width() > kMaxScreenSide || size.height() > kMaxScreenSide) {
        return output.end({GifProblem::screenTooLarge});
    }
    if (output.settings.stop.stop_requested()) {
        return output.end({GifProblem::stopped});
    }
    int error = E_GIF_SUCCEEDED;
    output.encoder.reset(EGifOpen(&output, &Output::write, &error));
    if (!output.encoder) {
        return output.end({GifProblem::writeFailed});
    }
    EGifSetGifVersion(output.encoder.get(), true);
    if (output.wrote(EGifPutScreenDesc(output.encoder.get(), size.width(), size.height(),
                                       kColourResolutionBits, 0, nullptr)) &&
        output.settings.loopCount) {
        output.writeLoopCount(std::clamp(*output.settings.loopCount, 0, kMaxGifWord));
    }
    return output.outcome;
}

GifOutcome GifWriter::begin(QIODevice& device, GifWriteSettings settings) {
    return begin(
        [&device](std::span<const char> bytes) {
            return device.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                   static_cast<qint64>(bytes.size());
        },
        std::move(settings));
}

GifOutcome GifWriter::addFrame(const QImage& frame, int delayMs) {
    Output& output = *output_;
    if (!output.writing()) {
        return output.refusal();
    }
    if (frame.size() != output.settings.size) {
        return output.end({GifProblem::frameSizeMismatch});
    }
    QImage current = frame.convertToFormat(QImage::Format_RGB32);
    QRect area = output.previous.isNull() ? current.rect() : changedArea(output.previous, current);
    if (area.isEmpty()) {
        area = QRect(0, 0, 1, 1);  // the same picture again: one transparent pixel
    }
    FrameImager& imager = output.imagers[output.nextImager];
    output.nextImager = (output.nextImager + 1) % output.imagers.size();
    auto reduce = [&imager, current, previous = output.previous, area] {
        return &imager.imageOf(current, previous, area);
    };
    std::future<const FrameImage*> image;
    if (output.imagers.size() > 1) {
        try {
            image = std::async(std::launch::async, reduce);
        } catch (const std::system_error&) {
            // No thread to be had: reduced here when it is written, as one at a time is.
        }
    }
    if (!image.valid()) {
        image = std::async(std::launch::deferred, reduce);
    }
    output.pending.push_back({std::move(image), delayMs});
    output.previous = std::move(current);
    while (output.pending.size() >= output.imagers.size() && output.writing()) {
        if (!output.writeOldest()) {
            return output.outcome;
        }
    }
    return output.outcome;
}

GifOutcome GifWriter::finish() {
    Output& output = *output_;
    if (!output.writing()) {
        return output.refusal();
    }
    while (!output.pending.empty()) {
        if (!output.writeOldest() || !output.writing()) {
            return output.outcome;
        }
    }
    int error = E_GIF_SUCCEEDED;
    const bool closed = EGifCloseFile(output.encoder.release(), &error) == GIF_OK;
    output.previous = QImage();
    if (!closed || output.sinkFailed) {
        output.outcome = {GifProblem::writeFailed};
    }
    return output.outcome;
}

}  // namespace moxilo::animation
