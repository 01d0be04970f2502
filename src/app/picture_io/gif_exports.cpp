/*
 * Keeps one run for each GIF being written between given layers, and each run owns an
 * AnimationExport child. save and handOut both find or start a run through runFor. A save adds its
 * callback to the run's list, while a hand-out takes the run's single hand-out slot after
 * letHandOutGo has cleared it everywhere else. When a writer delivers, finish removes its run and
 * calls each save, then the hand-out.
 */
#include "picture_io/gif_exports.h"

#include <algorithm>
#include <utility>

namespace moxilo::app {

GifExports::GifExports(BackgroundTasks& tasks, QObject* parent) : QObject(parent), tasks_(tasks) {}

QString GifExports::noWorkerReason() {
    return QStringLiteral("无法开启后台线程");
}

bool GifExports::save(const QByteArray& gif, const Played& played,
                      const exporting::FrameLayers& layers, Done done) {
    Run* run = runFor(gif, played, layers);
    if (run == nullptr) {
        return false;
    }
    run->saves.push_back(std::move(done));
    return true;
}

bool GifExports::handOut(const QByteArray& gif, const Played& played,
                         const exporting::FrameLayers& layers, Done done) {
    Run* run = runFor(gif, played, layers);
    letHandOutGo(run);  // overtaken whether or not this one can run
    if (run == nullptr) {
        return false;
    }
    run->handOut = std::move(done);
    return true;
}

GifExports::Run* GifExports::runFor(const QByteArray& gif, const Played& played,
                                    const exporting::FrameLayers& layers) {
    // Runs match on equal GIF bytes and equal layers only. played is not compared, so a later
    // request shares a run whatever frames it brings.
    const auto running = std::ranges::find_if(
        runs_, [&](const Run& run) { return run.gif == gif && run.layers == layers; });
    if (running != runs_.end()) {
        return &*running;
    }
    auto* writer = new AnimationExport(tasks_, this);
    connect(writer, &AnimationExport::progressed, this, &GifExports::progressed);
    // Delivered only while the writer, a child of this, lives.
    if (!writer->start(
            gif, layers, [this, writer](const ExportedGif& exported) { finish(writer, exported); },
            played)) {
        // A failed start means no callback will ever come, so the writer is deleted at once and
        // the caller gets null.
        delete writer;
        return nullptr;
    }
    // std::list keeps each Run at a fixed address, so the pointer returned stays valid while other
    // runs are added or erased.
    return &runs_.emplace_back(Run{gif, layers, writer, {}, {}});
}

void GifExports::letHandOutGo(const Run* except) {
    for (auto run = runs_.begin(); run != runs_.end();) {
        if (&*run == except) {
            ++run;
            continue;
        }
        // A run that some save still waits for keeps writing with only its hand-out dropped; a run
        // nobody waits for is stopped and removed.
        run->handOut = nullptr;
        if (!run->saves.empty()) {
            ++run;
            continue;
        }
        run->writer->stop();
        run->writer->deleteLater();
        run = runs_.erase(run);
    }
}

void GifExports::finish(const AnimationExport* writer, const ExportedGif& exported) {
    const auto ended =
        std::ranges::find_if(runs_, [writer](const Run& run) { return run.writer == writer; });
    if (ended == runs_.end()) {
        return;
    }
    // The run is moved out and erased before any callback runs, so a callback that asks for the
    // same GIF again starts a new run rather than joining this ended one.
    Run run = std::move(*ended);
    runs_.erase(ended);
    run.writer->deleteLater();  // it is delivering this
    for (const Done& save : run.saves) {
        save(exported);
    }
    if (run.handOut) {
        run.handOut(exported);
    }
}

}  // namespace moxilo::app
