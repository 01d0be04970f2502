/*
 * Keeps a shown picture as its bytes when they fit the room left under the limit, else as a still
 * no larger than the box, and charges either to one shared count.
 */
#include "moxilo/pictures/kept_picture.h"

#include <utility>

#include "moxilo/pictures/shown_picture.h"

namespace moxilo::pictures {

KeptPicture KeptPictureBudget::keep(const ShownPicture& shown, const std::optional<QString>& name,
                                    QSize boxSize) {
    const qint64 size = shown.bytes.size();
    // Empty bytes never take this path, so a picture that was never bytes is always kept as its
    // still.
    if (size > 0 && size <= limit_ - *inUse_) {
        return {std::make_shared<const QByteArray>(shown.bytes), {}, name, charge(size)};
    }
    const QSize keptSize = shown.picture.size().boundedTo(boxSize);
    QImage still =
        keptSize == shown.picture.size()
            ? shown.picture
            : shown.picture.scaled(keptSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const qint64 stillSize = still.sizeInBytes();
    return {nullptr, std::move(still), name, charge(stillSize)};
}

std::shared_ptr<const void> KeptPictureBudget::charge(qint64 size) {
    *inUse_ += size;
    // The pointer holds nothing and only its deleter matters: the count drops by `size` when the
    // last copy goes.
    return {nullptr, [inUse = inUse_, size](const void* /*nothing*/) { *inUse -= size; }};
}

}  // namespace moxilo::pictures
