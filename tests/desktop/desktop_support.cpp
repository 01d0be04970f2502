/*
 * Helpers the desktop tests share, most of them running an outside tool under a given environment
 * and turning what it prints into a value a test can compare. pastedPicture and clipboardBytes
 * each start a reader and wait at most ten seconds, stopping it on timeout. A reader that fails
 * gives nullopt or an empty array instead of partial output. putTextOnClipboard feeds xclip on its
 * standard input, dragOutwards moves the pointer through xdotool, and darkPixels only counts
 * pixels.
 */
#include "desktop_support.h"

#include <gtest/gtest.h>

namespace moxilo::desktop_test {

int darkPixels(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A gray level below 80 counts as dark: black (0) counts, a mid gray of 128 does not.
            dark += qGray(image.pixel(x, y)) < 80 ? 1 : 0;
        }
    }
    return dark;
}

std::optional<QImage> pastedPicture(const QString& program, const QStringList& arguments,
                                    const QProcessEnvironment& environment) {
    QProcess reader;
    reader.setProcessEnvironment(environment);
    reader.start(program, arguments);
    if (!reader.waitForFinished(10'000)) {
        stop(reader);
        return std::nullopt;
    }
    // A crash or a nonzero exit gives nullopt even when the reader printed something.
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        return std::nullopt;
    }
    // Converting to RGB32 puts every picture in one format, whatever PNG variant the reader
    // printed, so pixel comparisons can match them.
    const QImage picture = QImage::fromData(reader.readAllStandardOutput(), "PNG");
    return picture.isNull() ? std::nullopt
                            : std::optional(picture.convertToFormat(QImage::Format_RGB32));
}

std::optional<QImage> clipboardPicture(const e2e::XSession& session) {
    return pastedPicture(
        QStringLiteral("xclip"),
        {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
         QStringLiteral("-t"), QStringLiteral("image/png")},
        session.environment());
}

QByteArray clipboardBytes(const e2e::XSession& session, const QString& type) {
    QProcess xclip;
    xclip.setProcessEnvironment(session.environment());
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                          QStringLiteral("clipboard"), QStringLiteral("-t"), type});
    if (!xclip.waitForFinished(10'000)) {
        stop(xclip);
        return {};
    }
    // Without a zero exit the output is dropped, so a refusal reads the same as an empty
    // clipboard.
    return xclip.exitCode() == 0 ? xclip.readAllStandardOutput() : QByteArray();
}

void putTextOnClipboard(const e2e::XSession& session, const QByteArray& text) {
    QProcess xclip;
    xclip.setProcessEnvironment(session.environment());
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), QStringLiteral("clipboard")});
    xclip.write(text);
    // Closing the write channel ends xclip's input, so it can take the text and let the started
    // process finish.
    xclip.closeWriteChannel();
    // xclip serves the text from a background copy of itself; the one started here ends.
    if (!xclip.waitForFinished(10'000)) {
        stop(xclip);
        ADD_FAILURE() << "xclip did not take the clipboard";
    }
}

void dragOutwards(const e2e::XSession& session, QPoint from) {
    const auto moveTo = [&](QPoint point) {
        session.xdotool(
            {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
    };
    moveTo(from);
    session.xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    // Five steps of (20, 15) end the drag 100 pixels right and 75 down from `from`.
    for (int step = 1; step <= 5; ++step) {
        moveTo(from + QPoint(20, 15) * step);
    }
    session.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

QString fontconfigMatch(const QString& language) {
    return QString::fromUtf8(e2e::runCommand(
        QStringLiteral("fc-match"),
        {QStringLiteral("-f"), QStringLiteral("%{family[0]}"), QStringLiteral(":lang=") + language},
        QProcessEnvironment::systemEnvironment()));
}

}  // namespace moxilo::desktop_test
