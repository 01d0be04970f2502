/*
 * Turns a GIF outcome into the window's failure terms: its reason as user text, and a Failure only
 * when the outcome is not ok.
 */
#include "window/failure.h"

#include "moxilo/animation/gif_outcome.h"

namespace moxilo::app {

QString gifReason(const animation::GifOutcome& outcome) {
    const std::string_view reason = outcome.reason();
    return QString::fromUtf8(reason.data(), static_cast<qsizetype>(reason.size()));
}

std::optional<Failure> gifPlayFailure(const animation::GifOutcome& outcome) {
    if (outcome.ok()) {
        return std::nullopt;
    }
    // An outcome over a limit reports as showLargeGif; any other failure reports as playGif.
    return Failure{outcome.overLimit() ? Operation::showLargeGif : Operation::playGif,
                   gifReason(outcome)};
}

}  // namespace moxilo::app
