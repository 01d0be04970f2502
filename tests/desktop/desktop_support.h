#pragma once
// What the desktop tests share: bounded waits, picture comparisons, the
// clipboard as other programs see it, and fontconfig's answers.

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

#include "x_session.h"

namespace moxilo::desktop_test {

using e2e::differingPixels;
using e2e::eventually;
using e2e::stop;

// Pixels dark enough to be text.
int darkPixels(const QImage& image);

// The PNG picture a pasting program prints (xclip, wl-paste); nullopt when it
// fails, takes longer than ten seconds or prints no picture.
std::optional<QImage> pastedPicture(const QString& program, const QStringList& arguments,
                                    const QProcessEnvironment& environment);

// The clipboard's picture on an X session, read with xclip.
std::optional<QImage> clipboardPicture(const e2e::XSession& session);

// What the session's clipboard offers as `type` (a MIME type, or TARGETS for
// the list of types), read with xclip; empty when it offers none.
QByteArray clipboardBytes(const e2e::XSession& session, const QString& type);

// Another program (xclip) puts `text` on the session's clipboard.
void putTextOnClipboard(const e2e::XSession& session, const QByteArray& text);

// A left-button drag from `from` (screen coordinates) outwards to the lower
// right in five steps, as a hand pulls a window's corner.
void dragOutwards(const e2e::XSession& session, QPoint from);

// The family fontconfig matches for a language, as `fc-match :lang=...` prints it.
QString fontconfigMatch(const QString& language);

}  // namespace moxilo::desktop_test
