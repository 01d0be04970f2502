#pragma once
// Copying the composed picture: a snapshot of a window region as the screen
// shows it, put on the clipboard, where it is offered as 24-bit BMP bytes and
// in the other picture formats.

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <vector>

class QClipboard;
class QWidget;

namespace moxilo::exporting {

// `region` of `window` (client coordinates) as drawn, children included,
// at exactly `size`: smoothly scaled when the screen's pixel ratio makes the
// grab larger. A null image when it cannot be taken.
QImage snapshot(QWidget& window, const QRect& region, QSize size);

// The snapshot bytes: a complete 24-bit BMP file; empty for a null image.
std::vector<std::uint8_t> snapshotBytes(const QImage& image);

// The same bytes, written straight into a QByteArray in one pass.
QByteArray snapshotBmp(const QImage& image);

inline constexpr auto kBmpMimeType = "image/bmp";
inline constexpr auto kPngMimeType = "image/png";
inline constexpr auto kGifMimeType = "image/gif";

// Puts the picture on the clipboard, replacing what was there: as its snapshot
// bytes for those who paste a BMP, and in the other picture formats for the
// rest, each made when first asked for. A picture that yields no bytes (a
// failed snapshot, a size BMP cannot hold) leaves the clipboard as it was;
// false then.
bool copyToClipboard(const QImage& picture, QClipboard& clipboard);
// The same for a picture that moves: `picture` is its frame on screen, `gif`
// the whole animation, offered as image/gif and as the file `gifFile` (none
// when empty).
bool copyToClipboard(const QImage& picture, const QByteArray& gif, const QString& gifFile,
                     QClipboard& clipboard);

// Takes the file out of the picture this program still has on the clipboard,
// every other format still offered. For a program about to remove the file: a
// clipboard manager that saves the clipboard as the program ends keeps the
// file's name, not the file. Nothing when the clipboard holds no picture of
// this program.
void withdrawOfferedFile(QClipboard& clipboard);

}  // namespace moxilo::exporting
