/*
 * Keeps a picture's encoded bytes while they fit the shared byte budget; otherwise only the
 * decoded picture is kept.
 */
#include "kept_picture.h"

#include "shown_picture.h"

namespace moxilo::app {

KeptPicture KeptPictureBudget::keep(const ShownPicture& shown, const QString& name) {
    const qint64 size = shown.bytes.size();
    // With a 64 MiB limit and 60 MiB in use, a 5 MiB GIF keeps only its decoded picture.
    if (size == 0 || size > limit_ - *inUse_) {
        return {nullptr, shown.picture, name};
    }
    *inUse_ += size;
    auto release = [inUse = inUse_, size](const QByteArray* bytes) {
        *inUse -= size;
        delete bytes;  // NOLINT(cppcoreguidelines-owning-memory): the shared pointer's deleter
    };
    return {std::shared_ptr<const QByteArray>(new QByteArray(shown.bytes), std::move(release)),
            {},
            name};
}

}  // namespace moxilo::app
