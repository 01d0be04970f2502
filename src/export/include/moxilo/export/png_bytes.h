#pragma once
// A picture as the bytes of a PNG file, encoded as the clipboard's offer, a drag and the
// library of faces all give it, so the same picture is the same bytes wherever it goes.

#include <QByteArray>
#include <QImage>

namespace moxilo::exporting {

// Empty for a null picture or one PNG cannot hold.
QByteArray pngBytes(const QImage& picture);

}  // namespace moxilo::exporting
