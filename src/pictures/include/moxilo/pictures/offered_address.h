#pragma once
// A picture offered by its address instead of its bytes, as a browser offers a
// picture dragged or copied out of a page: a list of addresses (text/uri-list),
// an address and its title in UTF-16 (text/x-moz-url), or the page's piece of
// HTML with an <img> in it (text/html). Only absolute addresses count: a piece of
// HTML carries no page to resolve a relative one against.

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <span>

#include "moxilo/pictures/user_picture.h"

namespace moxilo::pictures {

// One type an offer holds and its bytes, as the offer gives them.
struct OfferedText {
    QString type;
    QByteArray bytes;
};

// The types that may hold a picture's address, in the order they are looked at.
inline constexpr std::array kAddressTypes{"text/uri-list", "text/x-moz-url", "text/html"};

// What one address leads to: a local file (file://, on this machine), a data:
// picture's bytes (within kMaxPictureFileBytes), a web address (http://, https://)
// to download; or, for any other address, why it is refused.
PictureSource pictureAt(const QString& address);

// The picture the offers address: the first local file among their addresses, else
// the first web address or data: picture, else why the first address is refused;
// nothing when they hold no address at all.
std::optional<PictureSource> addressedPicture(std::span<const OfferedText> offers);

}  // namespace moxilo::pictures
