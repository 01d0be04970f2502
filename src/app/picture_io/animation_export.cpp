/*
 * Writes an animated GIF away from the window's thread. start hands writeComposed to writing_ on a
 * worker, and writeComposed feeds composed frames to a GifWriter that collects the bytes in
 * memory. Progress crosses back to the window through the shared mailbox and is posted only while
 * no stop has been asked for. The destructor cancels the write before closing the mailbox.
 */
#include "picture_io/animation_export.h"

#include <memory>
#include <span>
#include <utility>

#include "moxilo/animation/gif_frame_walk.h"
#include "moxilo/animation/gif_summary.h"
#include "moxilo/animation/gif_writer.h"
#include "moxilo/pictures/boxed_frames.h"

namespace moxilo::app {
namespace {

ExportedGif writeComposed(const QByteArray& gif, const std::vector<pictures::PlayedFrame>& played,
                          const exporting::FrameLayers& layers,
                          const std::function<void(int, int)>& progress,
                          const std::stop_token& stop) {
    // The summary gives the source's loop count and frame total, so the GIF loops as the source
    // did and progress counts against all its frames.
    const animation::GifSummary summary =
        animation::inspectGif(std::span(gif.constData(), static_cast<std::size_t>(gif.size())));
    animation::GifFrameWalk walk(gif);
    pictures::BoxedFrames boxed(layers.box.size());
    QByteArray bytes;
    animation::GifWriter writer;
    animation::GifOutcome outcome = writer.begin(
        [&bytes](std::span<const char> more) {
            bytes.append(more.data(), static_cast<qsizetype>(more.size()));
            return true;
        },
        {.size = layers.size,
         .loopCount = summary.loopCount,
         .frameTotal = summary.frameCount,
         .stop = stop,
         .framesAtOnce = animation::framesAtOnceHere(),
         .progress = progress});
    // Frames that playback already stretched over the box are used as given, each with its own
    // delay.
    for (auto frame = played.begin(); outcome.ok() && frame != played.end(); ++frame) {
        outcome = writer.addFrame(exporting::composeFrame(layers, frame->image), frame->delayMs);
    }
    // Only when no played frames were given is the source walked; boxed.follow takes each walked
    // frame with the area it changed and stretches it over the box.
    while (played.empty() && outcome.ok() && walk.next()) {
        outcome = writer.addFrame(
            exporting::composeFrame(layers, boxed.follow(walk.frame(), walk.changedArea())),
            walk.delayMs());
    }
    // An error met while walking the source becomes the export's outcome, even when the writer
    // raised none.
    if (outcome.ok() && !walk.outcome().ok()) {
        outcome = walk.outcome();
    }
    if (outcome.ok()) {
        outcome = writer.finish();
    }
    // The bytes are returned only when the whole write succeeded; otherwise they are empty and the
    // outcome carries the reason.
    return {outcome.ok() ? std::move(bytes) : QByteArray(), outcome};
}

}  // namespace

AnimationExport::AnimationExport(BackgroundTasks& tasks, QObject* parent)
    : QObject(parent), mailbox_(std::make_shared<InterfaceMailbox>(this)), writing_(tasks) {}

AnimationExport::~AnimationExport() {
    writing_.cancel();
    mailbox_->close();
}

bool AnimationExport::start(QByteArray gif, exporting::FrameLayers layers,
                            std::function<void(const ExportedGif&)> done,
                            std::vector<pictures::PlayedFrame> played) {
    return writing_.startOnWorker(
        [gif = std::move(gif), played = std::move(played), layers = std::move(layers),
         mailbox = mailbox_, receiver = this](const std::stop_token& stop) {
            // mailbox and stop are captured by reference; both live in the worker lambda for the
            // whole write.
            const auto progress = [&mailbox, receiver, &stop](int framesDone, int frameTotal) {
                if (!stop.stop_requested()) {
                    mailbox->post([receiver, framesDone, frameTotal] {
                        emit receiver->progressed(framesDone, frameTotal);
                    });
                }
            };
            return writeComposed(gif, played, layers, progress, stop);
        },
        [done = std::move(done)](const ExportedGif& exported) { done(exported); });
}

}  // namespace moxilo::app
