#pragma once
// What a drag of the finished picture offers: the PNG bytes for programs that
// take image data, and the same PNG as a file for those that take files.

#include <QImage>
#include <QMimeData>
#include <QString>

#include <memory>
#include <string_view>

#include "moxilo/export/picture_copy.h"  // kPngMimeType

namespace moxilo::exporting {

// Writes `folder`/`stem`.png (the folder must exist and outlive the drag) and
// offers it with the bytes; when there is no folder or the file cannot be
// written, the bytes alone.
// Null for a null picture.
std::unique_ptr<QMimeData> pictureDragData(const QImage& picture, const QString& folder,
                                           std::u16string_view stem);

}  // namespace moxilo::exporting
