/*
 * Reads a GIF record by record from a byte span through giflib. The constructor checks the
 * signature and the logical screen. nextImage() walks extension records until it reaches an image
 * descriptor, and the caller must then call decodeRow() or skipImageData() before calling
 * nextImage() again. Any stop, whether at the trailer or on a failure or a limit, sets ended_ so
 * later nextImage() calls return false, and outcome_ keeps the reason.
 */
#include "gif_record_reader.h"

#include <algorithm>
#include <string_view>

#include "frame_work.h"
#include "moxilo/animation/gif_limits.h"

namespace moxilo::animation {
namespace {

constexpr std::string_view kGifSignature = "GIF";
constexpr std::string_view kLoopApplications[] = {"NETSCAPE2.0", "ANIMEXTS1.0"};
constexpr int kLoopSubBlockId = 1;

// A sub-block as giflib hands it over: its length, then its bytes.
std::span<const GifByteType> subBlock(const GifByteType* block) {
    // The first byte is the sub-block's length, so the span covers block[1] through
    // block[block[0]].
    return {block + 1, block[0]};
}

bool namesLoopApplication(std::span<const GifByteType> identifier) {
    const std::string_view name(reinterpret_cast<const char*>(identifier.data()),
                                identifier.size());
    return std::ranges::any_of(
        kLoopApplications, [name](std::string_view application) { return name == application; });
}

}  // namespace

GifRecordReader::GifRecordReader(std::span<const char> bytes) : source_(bytes) {
    const std::string_view start(bytes.data(), std::min(bytes.size(), kGifSignature.size()));
    // Only the bytes present are compared, so a span shorter than the signature that matches so
    // far, such as "GI", goes on to DGifOpen to be judged. An empty span matches trivially and is
    // caught by the empty test.
    if (start != kGifSignature.substr(0, start.size()) || bytes.empty()) {
        outcome_ = {GifProblem::notGif};
        ended_ = true;
        return;
    }
    int error = D_GIF_SUCCEEDED;
    decoder_.reset(DGifOpen(&source_, &GifByteSource::read, &error));
    if (!decoder_) {
        fail();
        return;
    }
    screen_ = QSize(decoder_->SWidth, decoder_->SHeight);
    if (screen_.width() > kMaxScreenSide || screen_.height() > kMaxScreenSide) {
        outcome_ = {GifProblem::screenTooLarge};
        ended_ = true;
    } else if (screen_.isEmpty()) {
        outcome_ = {GifProblem::damaged};
        ended_ = true;
    }
}

bool GifRecordReader::fail() {
    // The byte limit is checked first, so a stream that passes it counts as too large rather than
    // cut short. This always returns false, so callers can return fail() directly.
    if (source_.passedLimit()) {
        outcome_ = {GifProblem::fileTooLarge};
    } else if (source_.ranOut()) {
        outcome_ = {GifProblem::cutShort};
    } else {
        outcome_ = {GifProblem::damaged};
    }
    ended_ = true;
    return false;
}

bool GifRecordReader::nextImage(ImageHeader& header) {
    while (!ended_) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(decoder_.get(), &type) == GIF_ERROR) {
            return fail();
        }
        if (type == TERMINATE_RECORD_TYPE) {
            ended_ = true;
        } else if (type == EXTENSION_RECORD_TYPE) {
            if (!readExtension()) {
                return fail();
            }
        } else if (imagesRead_ == kMaxFrames) {
            outcome_ = {GifProblem::tooManyFrames};
            ended_ = true;
        } else {
            if (DGifGetImageDesc(decoder_.get()) == GIF_ERROR) {
                return fail();
            }
            // giflib keeps a copy of every descriptor it reads for its whole-file reader;
            // dropping them here keeps a long stream's memory flat.
            GifFreeSavedImages(decoder_.get());
            decoder_->ImageCount = 0;
            ++imagesRead_;
            const GifImageDesc& image = decoder_->Image;
            header.area = QRect(image.Left, image.Top, image.Width, image.Height);
            header.interlaced = image.Interlace;
            header.colours = image.ColorMap != nullptr ? image.ColorMap : decoder_->SColorMap;
            // The graphic control read since the last image belongs to this image alone; the reset
            // gives a later image without one the defaults.
            header.control = pendingControl_;
            pendingControl_ = {};
            composedPixels_ += workPixelsOf(header, screen_);
            // The first image is never refused for its cost, so a single large frame is still
            // returned.
            if (imagesRead_ > 1 && composedPixels_ > kMaxComposedPixels) {
                outcome_ = {GifProblem::framesTooLarge};
                ended_ = true;
                return false;
            }
            return true;
        }
    }
    return false;
}

bool GifRecordReader::readExtension() {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(decoder_.get(), &code, &block) == GIF_ERROR) {
        return false;
    }
    if (block != nullptr && code == GRAPHICS_EXT_FUNC_CODE) {
        GraphicsControlBlock control{};
        if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
            pendingControl_ = {control.DisposalMode, control.DelayTime, control.TransparentColor};
        }
    }
    const bool loopApplication = block != nullptr && code == APPLICATION_EXT_FUNC_CODE &&
                                 namesLoopApplication(subBlock(block));
    while (block != nullptr) {
        if (DGifGetExtensionNext(decoder_.get(), &block) == GIF_ERROR) {
            return false;
        }
        // Only the first loop sub-block found is kept, and block[0] >= 3 ensures the id and both
        // count bytes exist. The count is little-endian: bytes 0x0A 0x00 give 10, and 0x00 0x00
        // gives 0, which loops forever.
        if (loopApplication && block != nullptr && !loopCount_ && block[0] >= 3 &&
            block[1] == kLoopSubBlockId) {
            loopCount_ = block[2] | (block[3] << 8);
        }
    }
    return true;
}

bool GifRecordReader::decodeRow(std::span<GifPixelType> row) {
    // giflib reads a length of 0 as "the whole width".
    if (row.empty()) {
        return true;
    }
    if (DGifGetLine(decoder_.get(), row.data(), static_cast<int>(row.size())) == GIF_ERROR) {
        return fail();
    }
    return true;
}

bool GifRecordReader::skipImageData() {
    GifByteType* block = nullptr;
    do {
        if (DGifGetCodeNext(decoder_.get(), &block) == GIF_ERROR) {
            return fail();
        }
    } while (block != nullptr);
    return true;
}

}  // namespace moxilo::animation
