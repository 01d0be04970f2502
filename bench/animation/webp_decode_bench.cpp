// WebP as the program takes it in, against libwebp alone on the same bytes in the same run:
//
// webpStill: a 512 x 512 still decoded (the picture decode) and stretched over the 280 x 220
// picture box; libwebp_ms, WebPDecode of the same bytes into memory of its own.
// webpAnimation: a 60-frame animation of 512 x 512 looked over and walked, each frame brought
// over the box, as playing or exporting it does; libwebp_ms, WebPAnimDecoder's frames alone.
// vs_libwebp, the one over the other: target at most 1.2.

#include <benchmark/benchmark.h>
#include <webp/decode.h>
#include <webp/demux.h>

#include <QByteArray>

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "composed_frames.h"
#include "moxilo/animation/gif_frame_walk.h"
#include "moxilo/animation/gif_summary.h"
#include "moxilo/bench/run_timing.h"
#include "moxilo/pictures/boxed_frames.h"
#include "moxilo/pictures/picture_decode.h"
#include "webp_bytes.h"

namespace moxilo::bench {
namespace {

constexpr QSize kBox(280, 220);
constexpr QSize kSide(512, 512);
constexpr int kFrames = 60;

QImage faceOfSide(const ComposedFrames& source, int index) {
    return source.frame(index).scaled(kSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

std::span<const char> spanOf(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

bool libwebpStill(const QByteArray& webp) {
    int width = 0;
    int height = 0;
    std::uint8_t* pixels = WebPDecodeBGRA(reinterpret_cast<const std::uint8_t*>(webp.constData()),
                                          static_cast<std::size_t>(webp.size()), &width, &height);
    benchmark::DoNotOptimize(pixels);
    WebPFree(pixels);
    return pixels != nullptr;
}

int libwebpFrames(const QByteArray& webp) {
    const WebPData data{reinterpret_cast<const std::uint8_t*>(webp.constData()),
                        static_cast<std::size_t>(webp.size())};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_bgrA;
    options.use_threads = 0;
    const std::unique_ptr<WebPAnimDecoder, void (*)(WebPAnimDecoder*)> decoder(
        WebPAnimDecoderNew(&data, &options), WebPAnimDecoderDelete);
    int frames = 0;
    std::uint8_t* pixels = nullptr;
    int timestamp = 0;
    while (decoder && WebPAnimDecoderGetNext(decoder.get(), &pixels, &timestamp) != 0) {
        benchmark::DoNotOptimize(pixels);
        ++frames;
    }
    return frames;
}

int programFrames(const QByteArray& webp) {
    const animation::GifSummary summary = animation::inspectGif(spanOf(webp));
    benchmark::DoNotOptimize(summary.frameCount);
    animation::GifFrameWalk walk(webp);
    pictures::BoxedFrames boxed(kBox);
    int frames = 0;
    while (walk.next()) {
        benchmark::DoNotOptimize(boxed.follow(walk.frame(), walk.changedArea()).constBits());
        ++frames;
    }
    return frames;
}

// Times `program` and `libwebp` in turn over `webp`; each says whether it took it all in.
void compareWithLibwebp(benchmark::State& state, const QByteArray& webp,
                        const std::function<bool()>& program,
                        const std::function<bool()>& libwebp) {
    PairedTimes times;
    for (auto _ : state) {
        bool taken = false;
        const double programSeconds = secondsFor([&] { taken = program(); });
        bool decoded = false;
        const double bareSeconds = secondsFor([&] { decoded = libwebp(); });
        if (!taken || !decoded) {
            state.SkipWithError("the WebP was not taken in whole");
            return;
        }
        times.add(programSeconds, bareSeconds);
        state.SetIterationTime(programSeconds);
    }
    times.report(state, "program", "libwebp", "vs_libwebp");
    state.counters["bytes"] = static_cast<double>(webp.size());
}

void webpStill(benchmark::State& state) {
    const ComposedFrames source;
    const QByteArray webp = animation::testing::encodedWebp(faceOfSide(source, 0), false);
    compareWithLibwebp(
        state, webp,
        [&] {
            return pictures::boxFrame(pictures::decodePicture(spanOf(webp)), kBox).size() == kBox;
        },
        [&] { return libwebpStill(webp); });
}

void webpAnimation(benchmark::State& state) {
    const ComposedFrames source;
    std::vector<animation::testing::EncodedFrame> frames;
    for (int i = 0; i < kFrames; ++i) {
        frames.push_back({faceOfSide(source, i), 40});
    }
    const QByteArray webp = animation::testing::encodedAnimation(frames, 0, false);
    compareWithLibwebp(
        state, webp, [&] { return programFrames(webp) == kFrames; },
        [&] { return libwebpFrames(webp) == kFrames; });
}

BENCHMARK(webpStill)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(webpAnimation)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace moxilo::bench
