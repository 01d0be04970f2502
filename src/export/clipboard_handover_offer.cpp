#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "moxilo/export/clipboard_handover.h"
#include "moxilo/export/clipboard_handover_file.h"
#include "moxilo/export/picture_copy.h"

namespace moxilo::exporting {
namespace {

std::string bytesOf(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The name of the file a picture that moves is offered as, when it is.
std::string gifFileNameOf(const QMimeData& offer) {
    const QList<QUrl> urls = offer.urls();
    return urls.size() == 1 && urls.front().isLocalFile()
               ? QFileInfo(urls.front().toLocalFile()).fileName().toStdString()
               : std::string();
}

}  // namespace

std::optional<std::string> handoverOfOffer(const QMimeData& offer) {
    HandedOverPicture picture;
    picture.png = bytesOf(offer.data(QString::fromLatin1(kPngMimeType)));
    picture.gif = bytesOf(offer.data(QString::fromLatin1(kGifMimeType)));
    if (!picture.gif.empty()) {
        picture.gifFileName = gifFileNameOf(offer);
        if (std::optional<std::string> moving = encodeHandover(picture)) {
            return moving;
        }
        // Too large to go whole: the still picture at least stays pasteable.
        picture.gif.clear();
        picture.gifFileName.clear();
    }
    return encodeHandover(picture);
}

}  // namespace moxilo::exporting
