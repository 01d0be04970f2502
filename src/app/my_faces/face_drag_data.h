#pragma once
// What a drag of a kept face out of the "我的表情" window offers: the finished
// picture's own bytes (image/png, or image/gif and a still PNG of its first
// frame for a moving face) and the same picture as a file named by its words,
// as the main window's drag offers its picture.

#include <QByteArray>
#include <QString>

#include <memory>

#include "moxilo/export/picture_drag_data.h"
#include "moxilo/my_faces/face.h"

namespace moxilo::app {

// The finished picture's bytes as kept; empty when they cannot be read.
QByteArray finishedBytes(const my_faces::Face& face);

// The file is written into `folder` (which must outlive the drag); with no
// folder, the bytes alone. Null when the finished picture cannot be read.
std::unique_ptr<exporting::PictureDragData> faceDragData(const my_faces::Face& face,
                                                         const QString& folder);

}  // namespace moxilo::app
