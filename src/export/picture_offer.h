#pragma once
// What the copy button puts on the clipboard: the picture, with its snapshot
// bytes as image/bmp and its PNG made only when someone asks for them. A copy
// then costs no encoding, and a format nobody pastes costs nothing. Once made,
// the bytes are kept, so repeated paste requests get the very same bytes
// without encoding again.
//
// Qt asks for the data on the interface thread: X11 paste requests from other
// programs are answered there, and the program's own paste takes the offer's
// bytes there before reading them on a worker thread. The kept bytes are
// therefore made and read on that one thread and take no lock.

#include <QByteArray>
#include <QImage>
#include <QMimeData>
#include <QStringList>
#include <QVariant>

namespace moxilo::exporting {

class PictureOffer final : public QMimeData {
public:
    // `picture` must not be null and must have a BMP size (bmpFileSize).
    explicit PictureOffer(QImage picture);
    // The same, with the picture that moves as image/gif and, when `gifFile`
    // is not empty, that GIF as a file in text/uri-list.
    PictureOffer(QImage picture, QByteArray gif, const QString& gifFile);

    // The picture (which the platform offers in every image format it can
    // write) and image/bmp. PNG is not listed itself: the platform lists it
    // among the picture's formats, and the program's own paste then takes the
    // BMP bytes, which need no compression.
    QStringList formats() const override;

    // The file is no longer offered; the picture and its bytes still are.
    void withdrawFile();

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    QImage picture_;
    QByteArray gif_;
    mutable QByteArray bmp_;
    mutable QByteArray png_;
};

}  // namespace moxilo::exporting
