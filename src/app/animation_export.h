#pragma once
// Writing the picture that moves out as an animated GIF: its frames walked on
// a worker, each composed on the interface thread exactly as a still copy of
// it would be (the caller's `compose`), and written with the source's delays
// and loop count. Only the latest export runs: a newer one stops the one on
// its way, and the window never waits for one: an export runs on a worker or
// not at all.

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>

#include <functional>

#include "interface_mailbox.h"
#include "latest_only.h"
#include "moxilo/animation/gif_outcome.h"

namespace moxilo::app {

class BackgroundTasks;

struct ExportedGif {
    QByteArray bytes;  // empty unless the whole GIF was written
    animation::GifOutcome outcome;
};

class AnimationExport : public QObject {
    Q_OBJECT
public:
    // Turns a frame stretched over the picture box into the finished picture.
    using Compose = std::function<QImage(const QImage& boxFrame)>;

    AnimationExport(BackgroundTasks& tasks, Compose compose, QObject* parent);
    ~AnimationExport() override;
    AnimationExport(const AnimationExport&) = delete;
    AnimationExport& operator=(const AnimationExport&) = delete;

    // Writes `gif` with its frames stretched over `boxSize`; `done` gets the
    // GIF unless a later start or stop overtook it. False, and `done` never
    // called, when no worker can be had.
    [[nodiscard]] bool start(QByteArray gif, QSize boxSize,
                             std::function<void(const ExportedGif&)> done);
    void stop() { writing_.cancel(); }

signals:
    void progressed(int framesDone, int frameTotal);

private:
    Compose compose_;
    SharedMailbox mailbox_;  // frames to compose and progress, to this object
    LatestOnly<ExportedGif> writing_;
};

}  // namespace moxilo::app
