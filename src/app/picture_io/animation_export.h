#pragma once
// Writing the picture that moves out as an animated GIF: on a worker, its
// frames are walked and stretched over the picture box (or taken as playback
// composed them, when it kept its first play), laid between the picture
// frame's layers (taken once, as the export starts, so the window is never
// asked for a frame) and written with the source's delays and loop count. Only
// the latest export runs: a newer one stops the one on its way, and the window
// never waits for one: an export runs on a worker or not at all.

#include <QByteArray>
#include <QObject>

#include <functional>
#include <vector>

#include "moxilo/animation/gif_outcome.h"
#include "moxilo/export/frame_layers.h"
#include "moxilo/pictures/frame_playback.h"
#include "tasks/interface_mailbox.h"
#include "tasks/latest_only.h"

namespace moxilo::app {

class BackgroundTasks;

struct ExportedGif {
    QByteArray bytes;  // empty unless the whole GIF was written
    animation::GifOutcome outcome;
};

class AnimationExport : public QObject {
    Q_OBJECT
public:
    AnimationExport(BackgroundTasks& tasks, QObject* parent);
    ~AnimationExport() override;
    AnimationExport(const AnimationExport&) = delete;
    AnimationExport& operator=(const AnimationExport&) = delete;

    // Writes `gif` with each frame stretched over the box and composed between
    // `layers`; `done` gets the GIF unless a later start or stop overtook it.
    // `played`, when not empty, is every frame of its play already stretched
    // over the box, taken instead. False, and `done` never called, when no
    // worker can be had.
    [[nodiscard]] bool start(QByteArray gif, exporting::FrameLayers layers,
                             std::function<void(const ExportedGif&)> done,
                             std::vector<pictures::PlayedFrame> played = {});
    void stop() { writing_.cancel(); }

signals:
    void progressed(int framesDone, int frameTotal);

private:
    SharedMailbox mailbox_;  // progress, to this object
    LatestOnly<ExportedGif> writing_;
};

}  // namespace moxilo::app
