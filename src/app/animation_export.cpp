/*
 * Runs an export on a worker: writeComposed walks the source GIF's frames, fits each one to the
 * box, has it composed on the interface thread through the mailbox, and appends the result to a
 * GifWriter that collects everything in one byte array. composedThere makes the worker wait for
 * each composed frame while still watching the stop token. start captures copies of the mailbox
 * and compose for the worker, and progress reaches the window as posted signals.
 */
#include "animation_export.h"

#include <chrono>
#include <future>
#include <memory>
#include <span>
#include <utility>

#include "moxilo/animation/boxed_frames.h"
#include "moxilo/animation/gif_frame_walk.h"
#include "moxilo/animation/gif_summary.h"
#include "moxilo/animation/gif_writer.h"

namespace moxilo::app {
namespace {

using namespace std::chrono_literals;

// The frame composed on the interface thread, waited for on the worker; none
// when the export stops first or the window has gone.
std::optional<QImage> composedThere(const SharedMailbox& mailbox,
                                    const AnimationExport::Compose& compose, QImage frame,
                                    const std::stop_token& stop) {
    // Shared, so the promise lives as long as the posted closure even after the worker has given
    // up waiting.
    auto composed = std::make_shared<std::promise<QImage>>();
    std::future<QImage> result = composed->get_future();
    mailbox->post(
        [composed, compose, frame = std::move(frame)] { composed->set_value(compose(frame)); });
    // Polling rather than a plain wait lets a stop end the wait within about 20 ms, even if the
    // posted compose never runs.
    while (result.wait_for(20ms) != std::future_status::ready) {
        if (stop.stop_requested()) {
            return std::nullopt;
        }
    }
    try {
        return result.get();
    } catch (const std::future_error&) {
        return std::nullopt;  // the mailbox closed with the frame in it
    }
}

ExportedGif writeComposed(const QByteArray& gif, QSize boxSize, const SharedMailbox& mailbox,
                          const AnimationExport::Compose& compose,
                          const std::function<void(int, int)>& progress,
                          const std::stop_token& stop) {
    const animation::GifSummary summary =
        animation::inspectGif(std::span(gif.constData(), static_cast<std::size_t>(gif.size())));
    animation::GifFrameWalk walk(gif);
    animation::BoxedFrames boxed(boxSize);
    QByteArray bytes;
    animation::GifWriter writer;
    animation::GifOutcome outcome = writer.begin(
        [&bytes](std::span<const char> more) {
            bytes.append(more.data(), static_cast<qsizetype>(more.size()));
            return true;
        },
        {.size = boxSize,
         .loopCount = summary.loopCount,
         .frameTotal = summary.frameCount,
         .stop = stop,
         .progress = progress});
    // Stops at the first writer failure or when the walk has no more frames.
    while (outcome.ok() && walk.next()) {
        const std::optional<QImage> composed =
            composedThere(mailbox, compose, boxed.follow(walk.frame(), walk.changedArea()), stop);
        if (!composed) {
            // A stop or a closed mailbox throws away everything written so far and reports the
            // export as stopped.
            return {{}, {animation::GifProblem::stopped}};
        }
        outcome = writer.addFrame(*composed, walk.delayMs());
    }
    // A writer failure takes precedence; the walk's own problem is reported only when the writer
    // had none.
    if (outcome.ok() && !walk.outcome().ok()) {
        outcome = walk.outcome();
    }
    if (outcome.ok()) {
        outcome = writer.finish();
    }
    return {outcome.ok() ? std::move(bytes) : QByteArray(), outcome};
}

}  // namespace

AnimationExport::AnimationExport(BackgroundTasks& tasks, Compose compose, QObject* parent)
    : QObject(parent),
      compose_(std::move(compose)),
      mailbox_(std::make_shared<InterfaceMailbox>(this)),
      writing_(tasks) {}

AnimationExport::~AnimationExport() {
    // The stop is requested before the mailbox closes.
    writing_.cancel();
    mailbox_->close();
}

bool AnimationExport::start(QByteArray gif, QSize boxSize,
                            std::function<void(const ExportedGif&)> done) {
    return writing_.startOnWorker(
        [gif = std::move(gif), boxSize, mailbox = mailbox_, compose = compose_,
         receiver = this](const std::stop_token& stop) {
            // After a stop, no new progress updates are posted.
            const auto progress = [&mailbox, receiver, &stop](int framesDone, int frameTotal) {
                if (!stop.stop_requested()) {
                    mailbox->post([receiver, framesDone, frameTotal] {
                        emit receiver->progressed(framesDone, frameTotal);
                    });
                }
            };
            return writeComposed(gif, boxSize, mailbox, compose, progress, stop);
        },
        [done = std::move(done)](const ExportedGif& exported) { done(exported); });
}

}  // namespace moxilo::app
