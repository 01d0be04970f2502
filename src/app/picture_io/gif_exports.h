#pragma once
// The GIFs being written of pictures that move, for saves, copies and drags. A
// save is never overtaken: it runs until its file is written or it says why
// not, whatever is copied, dragged or shown meanwhile. Copies and drags hand
// out only the latest: a newer one, or a new picture, lets the one before go.
// Whoever asks for a GIF that is being written between the same layers (the
// same size and captions) shares it.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <list>
#include <vector>

#include "picture_io/animation_export.h"

namespace moxilo::app {

class BackgroundTasks;

class GifExports : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const ExportedGif&)>;
    using Played = std::vector<pictures::PlayedFrame>;

    GifExports(BackgroundTasks& tasks, QObject* parent);

    // `done` gets `gif` written between `layers`, or why it could not be,
    // whatever comes after. `played`, when not empty, is its play already
    // stretched over the box (see AnimationExport::start). False, and `done`
    // never called, when no worker can be had.
    bool save(const QByteArray& gif, const Played& played, const exporting::FrameLayers& layers,
              Done done);
    // `done` gets `gif` written between `layers` unless a later hand-out or a
    // new picture comes first. False, and `done` never called, when no worker can be had.
    bool handOut(const QByteArray& gif, const Played& played, const exporting::FrameLayers& layers,
                 Done done);
    // A new picture is shown: the hand-out waiting lets go, and its GIF stops
    // unless a save waits for it too.
    void letHandOutGo() { letHandOutGo(nullptr); }

    // Why nothing was written when no worker could be had, for the user.
    [[nodiscard]] static QString noWorkerReason();

signals:
    void progressed(int framesDone, int frameTotal);

private:
    struct Run {
        QByteArray gif;
        exporting::FrameLayers layers;
        AnimationExport* writer;  // a child of this until the run ends
        std::list<Done> saves;
        Done handOut;  // empty when none waits
    };

    // The run writing `gif` between `layers`, started when there is none; null
    // when no worker can be had.
    Run* runFor(const QByteArray& gif, const Played& played, const exporting::FrameLayers& layers);
    void letHandOutGo(const Run* except);
    void finish(const AnimationExport* writer, const ExportedGif& exported);

    BackgroundTasks& tasks_;
    std::list<Run> runs_;
};

}  // namespace moxilo::app
