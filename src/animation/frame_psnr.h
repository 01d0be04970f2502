#pragma once
// How close a frame came back from a GIF: the peak signal-to-noise ratio over the colour
// channels, for the tests, the fuzz target and the benchmark that hold the writer to it.

#include <QImage>

#include <cmath>

namespace moxilo::animation {

inline constexpr double kIdenticalPsnrDb = 99;

// Frames of one size; alpha is not compared.
inline double psnrDb(const QImage& expected, const QImage& actual) {
    const QImage want = expected.convertToFormat(QImage::Format_RGB32);
    const QImage got = actual.convertToFormat(QImage::Format_RGB32);
    double squares = 0;
    for (int y = 0; y < want.height(); ++y) {
        const auto* wanted = reinterpret_cast<const QRgb*>(want.constScanLine(y));
        const auto* gotten = reinterpret_cast<const QRgb*>(got.constScanLine(y));
        for (int x = 0; x < want.width(); ++x) {
            for (const int difference :
                 {qRed(wanted[x]) - qRed(gotten[x]), qGreen(wanted[x]) - qGreen(gotten[x]),
                  qBlue(wanted[x]) - qBlue(gotten[x])}) {
                squares += difference * difference;
            }
        }
    }
    const double mean = squares / (3.0 * want.width() * want.height());
    return mean == 0 ? kIdenticalPsnrDb : 10 * std::log10(255.0 * 255.0 / mean);
}

}  // namespace moxilo::animation
