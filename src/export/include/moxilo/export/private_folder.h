#pragma once
// Whether a folder the program made for itself is still its own.

#include <QString>

namespace moxilo::exporting {

// True when `path` is a folder (not a link to one) that this user owns and no
// one else may enter: one made private that was removed, or replaced by
// anything else, is not.
bool isOwnPrivateFolder(const QString& path);

}  // namespace moxilo::exporting
