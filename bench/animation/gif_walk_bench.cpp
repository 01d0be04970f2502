// Walking every frame of a GIF composed over the 280 x 220 picture box, as playing or
// exporting it does, for the shapes a hostile GIF takes and for an ordinary face.
//
// composedWalk/<shape>: the walk with each frame brought over the box, until the GIF ends or
// is refused; counters walk_ms (target: at most 1000 for every GIF that is taken), frames and
// refused (1 when the GIF passed a limit); bare_face_ms, a bare giflib decode (DGifSlurp) of
// the ordinary face in turn in the same run, and vs_bare_face, the one over the other.

#include <benchmark/benchmark.h>

#include <gif_lib.h>

#include <QByteArray>

#include <array>
#include <functional>
#include <vector>

#include "composed_frames.h"
#include "gif_bytes.h"
#include "gif_handles.h"
#include "moxilo/animation/gif_frame_walk.h"
#include "moxilo/animation/gif_limits.h"
#include "moxilo/bench/run_timing.h"
#include "moxilo/pictures/boxed_frames.h"

namespace moxilo::bench {
namespace {

constexpr QSize kBox(280, 220);
constexpr QSize kLargest(animation::kMaxScreenSide, animation::kMaxScreenSide);

QByteArray ordinaryFace() {
    const ComposedFrames source;
    std::vector<QImage> frames;
    for (int i = 0; i < 60; ++i) {
        frames.push_back(source.frame(i));
    }
    return writtenByLibrary(frames, 100);
}

struct Shape {
    const char* name;
    std::function<QByteArray()> bytes;
};

const std::array<Shape, 6> kShapes = {{
    {"restored_largest_screens",
     [] {
         return animation::testing::repeatedFrames(kLargest, animation::kMaxFrames, kLargest,
                                                   DISPOSE_PREVIOUS);
     }},
    {"kept_largest_screens",
     [] {
         return animation::testing::repeatedFrames(kLargest, animation::kMaxFrames, kLargest,
                                                   DISPOSE_DO_NOT);
     }},
    {"pixels_on_largest_screen",
     [] {
         return animation::testing::repeatedFrames(kLargest, animation::kMaxFrames, QSize(1, 1),
                                                   DISPOSE_DO_NOT);
     }},
    {"face_of_60_frames", ordinaryFace},
    // The slowest GIFs that are taken: whole frames up to the budget, cleared after each;
    // and a frame on every delay of a screen the box stretches whole.
    {"cleared_screens_up_to_the_budget",
     [] {
         return animation::testing::repeatedFrames(QSize(1200, 900), animation::kMaxFrames,
                                                   QSize(1200, 900), DISPOSE_BACKGROUND);
     }},
    {"pixels_on_a_screen_stretched_whole",
     [] {
         return animation::testing::repeatedFrames(kBox * 2, animation::kMaxFrames, QSize(1, 1),
                                                   DISPOSE_DO_NOT);
     }},
}};

struct Walked {
    int frames = 0;
    bool refused = false;
};

Walked composedWalkOf(const QByteArray& gif) {
    animation::GifFrameWalk walk(gif);
    pictures::BoxedFrames boxed(kBox);
    Walked walked;
    while (walk.next()) {
        benchmark::DoNotOptimize(boxed.follow(walk.frame(), walk.changedArea()).constBits());
        ++walked.frames;
    }
    walked.refused = !walk.outcome().ok();
    return walked;
}

bool bareDecode(const QByteArray& gif) {
    struct Reading {
        const QByteArray* bytes;
        qsizetype at = 0;
    } reading{&gif};
    int error = 0;
    const animation::GifDecoderHandle decoder(DGifOpen(
        &reading,
        [](GifFileType* file, GifByteType* into, int length) {
            auto& from = *static_cast<Reading*>(file->UserData);
            const qsizetype count = std::min<qsizetype>(length, from.bytes->size() - from.at);
            std::copy_n(from.bytes->constData() + from.at, count, into);
            from.at += count;
            return static_cast<int>(count);
        },
        &error));
    return decoder && DGifSlurp(decoder.get()) == GIF_OK;
}

void composedWalk(benchmark::State& state) {
    const Shape& shape = kShapes.at(static_cast<std::size_t>(state.range(0)));
    state.SetLabel(shape.name);
    const QByteArray gif = shape.bytes();
    const QByteArray face = ordinaryFace();
    PairedTimes times;
    Walked walked;
    for (auto _ : state) {
        const double walkSeconds = secondsFor([&] { walked = composedWalkOf(gif); });
        bool decoded = false;
        const double bareSeconds = secondsFor([&] { decoded = bareDecode(face); });
        if (!decoded) {
            state.SkipWithError("giflib did not decode the face");
            return;
        }
        times.add(walkSeconds, bareSeconds);
        state.SetIterationTime(walkSeconds);
    }
    times.report(state, "walk", "bare_face", "vs_bare_face");
    state.counters["frames"] = walked.frames;
    state.counters["refused"] = walked.refused ? 1 : 0;
}

BENCHMARK(composedWalk)
    ->DenseRange(0, static_cast<int>(kShapes.size()) - 1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace moxilo::bench
