#pragma once
// On X11 a copied picture lives in the program that copied it: when that
// program ends, the clipboard empties. At shut-down the program hands a picture
// it still owns to the clipboard keeper, a small program without a window
// installed beside it, which keeps it pasteable (see clipboard_keeper.cpp).

#include <QString>

#include <chrono>
#include <optional>
#include <string>

class QClipboard;
class QMimeData;

namespace moxilo::exporting {

// The keeper's file name, beside the program.
inline constexpr auto kClipboardKeeperName = "moxilo-clipboard-keeper";

// What the program hands to the keeper for `offer`, its own clipboard offer
// (see clipboard_handover_file.h): the still picture as its offer's PNG and,
// for a picture that moves, the offer's GIF and its file's name. A moving
// picture too large to go whole goes as its still picture. None when the
// offer holds no picture. Only this program's own offer is read: nothing
// another program offers is decoded.
std::optional<std::string> handoverOfOffer(const QMimeData& offer);

// When the program runs on X11 and still owns the clipboard's picture, starts
// `keeperProgram` with handoverOfOffer of it, so the keeper offers what the
// program offered, and serves paste requests until the keeper owns the
// clipboard, at most `bound`. True when the keeper has taken it; false when
// there was nothing to hand over or the keeper did not take it, and the offer
// then names no file (withdrawOfferedFile), since the program's goes with it.
bool handOverClipboardPicture(QClipboard& clipboard, const QString& keeperProgram,
                              std::chrono::milliseconds bound);

}  // namespace moxilo::exporting
