// A picture dragged out of a real browser page onto the real program, where the
// machine has Debian's Chromium: the browser offers the picture's address, and
// the program downloads it from the loopback page's server and shows it.

#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "moxilo/loopback/http_test_server.h"
#include "moxilo/test_pictures/encoded_picture.h"
#include "x_session.h"

namespace moxilo::e2e {
namespace {

using loopback::HttpTestServer;
using loopback::Reply;

constexpr const char* kChromium = "/usr/bin/chromium";
constexpr QRect kPictureFrame(232, 42, 280, 220);
constexpr QRgb kPictureColour = qRgb(40, 170, 220);
// Where the browser's window begins: below the program's, which is centred.
constexpr int kBrowserTop = 570;

QImage boxSizedPicture() {
    QImage picture(280, 220, QImage::Format_RGB32);
    picture.fill(kPictureColour);
    return picture;
}

// The page shows the picture at its top-left corner, at its own size.
Reply pageReply(const std::string& request) {
    if (request.starts_with("GET /face.png ")) {
        return Reply::ok(test_pictures::encodedPicture(boxSizedPicture(), "PNG").toStdString(),
                         "Content-Type: image/png\r\n");
    }
    return Reply::ok(
        "<!doctype html><html><body style=\"margin:0\">"
        "<img src=\"/face.png\" style=\"display:block\" alt=\"face\"></body></html>",
        "Content-Type: text/html; charset=utf-8\r\n");
}

// A point well inside the picture where the browser shows it, below the program's
// window; none until it shows.
std::optional<QPoint> shownPicture(const QImage& screen) {
    for (int y = kBrowserTop; y + 40 < screen.height(); y += 4) {
        for (int x = 0; x + 40 < screen.width(); x += 4) {
            if (screen.pixel(x, y) == kPictureColour &&
                screen.pixel(x + 40, y + 40) == kPictureColour) {
                return QPoint(x + 20, y + 20);
            }
        }
    }
    return std::nullopt;
}

// Chromium on the session, showing one page as an application window at the
// bottom of the screen, below the program's window; ended with the test.
class RunningChromium {
public:
    RunningChromium(const XSession& session, const std::string& page) {
        process_.setProcessEnvironment(session.environment());
        process_.start(QString::fromLatin1(kChromium),
                       {QStringLiteral("--no-sandbox"), QStringLiteral("--no-first-run"),
                        QStringLiteral("--disable-gpu"), QStringLiteral("--ozone-platform=x11"),
                        QStringLiteral("--password-store=basic"),
                        QStringLiteral("--user-data-dir=") + profile_.path(),
                        QStringLiteral("--window-position=0,") + QString::number(kBrowserTop),
                        QStringLiteral("--window-size=600,198"),
                        QStringLiteral("--app=") + QString::fromStdString(page)});
        started_ = process_.waitForStarted(5000);
    }
    ~RunningChromium() { stop(process_); }
    RunningChromium(const RunningChromium&) = delete;
    RunningChromium& operator=(const RunningChromium&) = delete;

    [[nodiscard]] bool started() const { return started_; }

private:
    QTemporaryDir profile_;
    QProcess process_;
    bool started_ = false;
};

TEST(BrowserDragTest, APictureDraggedOutOfChromiumShowsInThePictureBox) {
    if (!QFileInfo::exists(QString::fromLatin1(kChromium))) {
        GTEST_SKIP() << "no Chromium at " << kChromium;
    }
    const HttpTestServer site(pageReply);
    XSession session;
    ASSERT_TRUE(session.ready());
    RunningProgram program(session, QStringLiteral(MOXILO_PROGRAM));
    ASSERT_TRUE(program.ready());
    const RunningChromium chromium(session, site.url("/"));
    ASSERT_TRUE(chromium.started());
    // The drag starts on the picture, wherever the browser drew it.
    std::optional<QPoint> grab;
    ASSERT_TRUE(eventually([&] {
        grab = shownPicture(session.screenshot());
        return grab.has_value();
    })) << "Chromium shows the page";

    // A drag as a hand makes it: press, a few small moves to start it, then over
    // to the picture box and let go, with pauses for the two programs to talk.
    const QPoint drop = program.origin() + kPictureFrame.center();
    const auto moveTo = [&session](QPoint at) {
        session.xdotool(
            {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        QThread::msleep(100);
    };
    moveTo(*grab);
    session.xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int step = 1; step <= 4; ++step) {
        moveTo(*grab + QPoint(4 * step, -4 * step));
    }
    constexpr int kSteps = 10;
    const QPoint from = *grab + QPoint(16, -16);
    for (int step = 1; step <= kSteps; ++step) {
        moveTo(from + (drop - from) * step / kSteps);
    }
    moveTo(drop + QPoint(2, 2));
    session.xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});

    EXPECT_TRUE(eventually([&] {
        return differingPixels(program.shot().copy(kPictureFrame), boxSizedPicture(), 8) == 0;
    })) << "the dragged picture fills the picture box";
    // The program fetched the picture itself, with its own agent.
    bool fetchedByTheProgram = false;
    for (const std::string& request : site.requests()) {
        fetchedByTheProgram =
            fetchedByTheProgram || (request.starts_with("GET /face.png ") &&
                                    request.find("MSIE 6.0") != std::string::npos);
    }
    EXPECT_TRUE(fetchedByTheProgram);
}

}  // namespace
}  // namespace moxilo::e2e
