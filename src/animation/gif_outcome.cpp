/*
 * Maps each GifProblem to whether it is a size limit and to a short message in Chinese for the
 * user.
 */
#include "moxilo/animation/gif_outcome.h"

namespace moxilo::animation {

// Only these four limits count; damaged, cut-short or non-GIF data does not.
bool GifOutcome::overLimit() const {
    return problem == GifProblem::tooManyFrames || problem == GifProblem::fileTooLarge ||
           problem == GifProblem::screenTooLarge || problem == GifProblem::framesTooLarge;
}

std::string_view GifOutcome::reason() const {
    // none has no message; the numbers in the messages are written into the text, not taken from
    // the limits.
    switch (problem) {
        case GifProblem::none:
            return {};
        case GifProblem::notGif:
            return "不是 GIF 文件";
        case GifProblem::cutShort:
            return "文件不完整";
        case GifProblem::damaged:
            return "图像数据损坏";
        case GifProblem::tooManyFrames:
            return "超过 1000 帧";
        case GifProblem::fileTooLarge:
            return "超过 64 MiB";
        case GifProblem::screenTooLarge:
            return "画面大于 4096 x 4096";
        case GifProblem::framesTooLarge:
            return "各帧合计超过 2400 万像素";
        case GifProblem::frameSizeMismatch:
            return "帧的大小与画面不符";
        case GifProblem::notWriting:
            return "没有开始写入";
        case GifProblem::writeFailed:
            return "写入失败";
        case GifProblem::stopped:
            return "已停止";
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

}  // namespace moxilo::animation
