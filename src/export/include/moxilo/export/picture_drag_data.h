#pragma once
// What a drag of the finished picture offers: the PNG bytes for programs that
// take image data, and the same PNG as a file for those that take files.
//
// A picture that moves is offered as its animated GIF too, which is written
// while the drag goes on: the receiver sees the list of formats only at the
// drag's start and asks for the data at the drop, so image/gif is listed from
// the start, and once the GIF is there it is the image/gif data and the file
// in text/uri-list. Until then image/gif gives nothing and the file is the PNG.

#include <QByteArray>
#include <QImage>
#include <QMimeData>
#include <QString>
#include <QStringList>

#include <memory>
#include <string_view>

#include "moxilo/export/picture_copy.h"  // kPngMimeType, kGifMimeType

namespace moxilo::exporting {

class PictureDragData final : public QMimeData {
public:
    // image/gif is listed from now on, to be filled in by setGif.
    void announceGif() { gifAnnounced_ = true; }
    // `gif` as image/gif and, when `gifFile` is not empty, that file in place of the PNG's.
    void setGif(const QByteArray& gif, const QString& gifFile);

    // image/gif first once announced, so a receiver that takes the first
    // picture type it knows takes the animation.
    QStringList formats() const override;

private:
    bool gifAnnounced_ = false;
};

// Writes `folder`/`stem`.png (the folder must exist and outlive the drag) and
// offers it with the bytes; when there is no folder or the file cannot be
// written, the bytes alone.
// Null for a null picture.
std::unique_ptr<PictureDragData> pictureDragData(const QImage& picture, const QString& folder,
                                                 std::u16string_view stem);

}  // namespace moxilo::exporting
