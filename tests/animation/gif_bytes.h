#pragma once
// GIF files made byte by byte, so tests can build the odd and hostile ones no encoder
// writes: any screen, frame rectangle, disposal, delay or colour map, and picture data that
// is cut, damaged or far larger than its file.

#include <QByteArray>
#include <QRgb>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace moxilo::animation::testing {

struct RawImage {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;  // row by row, top to bottom
    bool interlaced = false;
    std::vector<QRgb> localColours;  // none: the global map
};

class GifBytes {
public:
    GifBytes& screen(int width, int height, const std::vector<QRgb>& globalColours = {});
    GifBytes& control(int disposal, int delayHundredths, int transparentIndex = -1);
    GifBytes& loop(int count);
    // The descriptor, the colour map and the indices as LZW data of literal codes only.
    GifBytes& image(const RawImage& image);
    // A descriptor with `data` as its picture data, as it is (code size byte included).
    GifBytes& imageWithData(int width, int height, std::string_view data);
    // A comment extension of `size` bytes.
    GifBytes& comment(std::size_t size);
    GifBytes& trailer();
    GifBytes& raw(std::string_view bytes);

    const QByteArray& bytes() const { return bytes_; }

private:
    void colourMap(const std::vector<QRgb>& colours);
    void word(int value);

    QByteArray bytes_;
};

// The colours of a map padded to a power of two, as its size field counts them (log2 - 1).
int colourTableBits(std::size_t colours);
// LZW data (the code size byte, sub-blocks, terminator) that decodes to `indices`, using
// literal codes and enough clear codes that the code width never grows.
QByteArray literalLzw(const std::vector<std::uint8_t>& indices, int minimumCodeSize);

// LZW data as giflib's encoder writes it for `width` x `height` pixels of index 0 (code size
// byte included): long runs compress to a few bytes per thousand pixels.
QByteArray encodedZeros(int width, int height);

// A GIF of `frames` frames of `frame` pixels of index 0 at the top left of `screen`, each
// disposed of by `disposal`: the picture data is encoded once and repeated, so even a
// thousand frames of the largest screen make a file of a few megabytes.
QByteArray repeatedFrames(QSize screen, int frames, QSize frame, int disposal);

// The colours of the GIFs that try the walk's budget and the box, by index: black,
// white, red, blue.
std::vector<QRgb> budgetColours();
// 1,000 frames of one pixel each, spread over the largest screen.
QByteArray pixelsOnTheLargestScreen();
// 60 whole frames of a screen a little larger than the box, as faces often are, each a
// different stripe pattern.
QByteArray ordinaryFace();

// A frame of `width` x `height` at the top left, all of colour `index`.
RawImage filledImage(int width, int height, std::uint8_t index);
// The colours of the GIFs below, by index: red, green, blue, white.
std::vector<QRgb> primaryColours();
// A GIF of 4 x 4 whose frames are red, green, blue ... one per delay given (hundredths).
QByteArray movingGif(const std::vector<int>& delaysHundredths, std::optional<int> loops);
// A GIF of `frames` frames of 1 x 1.
QByteArray tinyFrames(int frames);

}  // namespace moxilo::animation::testing
