#pragma once
// WebP files for tests: stills and animations as libwebp's encoders write them, and
// animations put together chunk by chunk, so tests can build the odd and hostile ones no
// encoder writes: any canvas, frame place, disposal and blend, a cut or a lying size.

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QSize>

#include <string_view>
#include <vector>

namespace moxilo::animation::testing {

// `image` as libwebp encodes it: losslessly, or lossily at a middling quality.
QByteArray encodedWebp(const QImage& image, bool lossless = true);

struct EncodedFrame {
    QImage image;  // every frame of the canvas's size
    int durationMs = 100;
};
// The frames as libwebp's animation encoder writes them, playing `plays` times (0: forever).
QByteArray encodedAnimation(const std::vector<EncodedFrame>& frames, int plays,
                            bool lossless = true);

// One frame of a hand-made animation: a lossless bitstream of `image` at `place` (even).
struct PlacedFrame {
    QImage image;
    QPoint place = QPoint(0, 0);
    int durationMs = 100;
    bool disposeToBackground = false;
    bool blend = true;
};

// A chunk: its name, size and payload, padded to an even length.
QByteArray webpChunk(std::string_view name, const QByteArray& payload);
// The VP8L chunk of `image` encoded losslessly.
QByteArray vp8lChunk(const QImage& image);
// An ANMF chunk holding `frame`, or `bitstream` as the frame's data when it is given.
QByteArray anmfChunk(const PlacedFrame& frame, const QByteArray& bitstream = {});
// The RIFF header, its size that of `chunks`, then the chunks.
QByteArray riffWebp(const QByteArray& chunks);
// VP8X (animation and alpha) and ANIM chunks for `canvas`, played `plays` times.
QByteArray animationHeader(QSize canvas, int plays);
// The whole animation.
QByteArray placedAnimation(QSize canvas, int plays, const std::vector<PlacedFrame>& frames);

// A square of one colour.
QImage filled(QSize size, QRgb colour);

// A 4 x 4 animation whose frames take `colours` in turn, one per delay, played `plays` times.
QByteArray movingWebp(const std::vector<int>& delaysMs, int plays,
                      const std::vector<QRgb>& colours);

}  // namespace moxilo::animation::testing
