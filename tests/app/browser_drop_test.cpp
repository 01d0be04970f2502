// Pictures dragged or copied out of a browser page, which offers the picture's
// address rather than its bytes: the real window takes the drop (or the paste),
// downloads the picture from a loopback server and shows it, or says why not.

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "moxilo/app/background_tasks.h"
#include "moxilo/gui_test/wait.h"
#include "moxilo/loopback/http_test_server.h"
#include "moxilo/net/transfer_limits.h"
#include "moxilo/test_pictures/encoded_picture.h"
#include "moxilo/test_pictures/foreign_offer.h"
#include "picture_io/picture_intake.h"
#include "picture_io/picture_output.h"
#include "start/program_wiring.h"
#include "widgets/period_timer.h"
#include "widgets/picture_box.h"
#include "widgets/progress_meter.h"
#include "window/main_window.h"

namespace moxilo::app {
namespace {

using loopback::HttpTestServer;
using loopback::Reply;

QImage filled(QRgb colour) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

QByteArray pngOf(QRgb colour) {
    return test_pictures::encodedPicture(filled(colour), "PNG");
}

constexpr QRgb kWebColour = qRgb(30, 140, 250);

QByteArray utf16le(const QString& text) {
    return {reinterpret_cast<const char*>(text.utf16()), text.size() * 2};
}

// The loopback "web": /cat.png is a picture, /slow.png never answers, and the rest
// answer as their names say. It counts as a site on the internet.
Reply webReply(const std::string& request, std::uint16_t insidePort) {
    const std::string line = request.substr(0, request.find('\r'));
    if (line.starts_with("GET /slow.png ")) {
        Reply stalled;
        stalled.ending = Reply::Ending::stall;
        return stalled;
    }
    if (line.starts_with("GET /missing.png ")) {
        return Reply::withStatus("HTTP/1.1 404 Not Found", "", "<html>not here</html>");
    }
    if (line.starts_with("GET /page.png ")) {
        return Reply::ok("<html>a page, not a picture</html>");
    }
    if (line.starts_with("GET /huge.png ")) {
        Reply huge;
        huge.head = "HTTP/1.1 200 OK\r\n\r\n";
        huge.fillerBytes = net::kMaxBodyBytes + 1;
        huge.ending = Reply::Ending::close;
        return huge;
    }
    if (line.starts_with("GET /inside.png ")) {
        return Reply::withStatus(
            "HTTP/1.1 302 Found",
            "Location: http://127.0.0.1:" + std::to_string(insidePort) + "/secret.png\r\n", "");
    }
    return Reply::ok(pngOf(kWebColour).toStdString(), "Content-Type: image/png\r\n");
}

class BrowserDropTest : public ::testing::Test {
protected:
    BrowserDropTest() {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::clipboard()->clear();
    }

    [[nodiscard]] std::string address(const char* path) const { return web.url(path); }
    [[nodiscard]] QRgb shownColour() const {
        const QImage& shown = window.controls().pictureBox->picture();
        return shown.isNull() ? 0 : shown.pixel(0, 0);
    }
    [[nodiscard]] std::string progressText() const {
        const ProgressMeter* bar = window.controls().progressBar;
        return bar->isTextVisible() ? bar->format().toStdString() : std::string();
    }
    [[nodiscard]] bool barMoving() const { return window.controls().progressTimer->running(); }

    void settle() {
        ASSERT_TRUE(
            gui_test::waitUntil([this] { return tasks.running() == 0; }, std::chrono::seconds(30)));
        QCoreApplication::sendPostedEvents();
    }

    // Enter, then drop, on the picture frame, as the window system delivers a drop
    // from another program; the reads it starts are left running.
    void dropWithoutWaiting(const QMimeData& offer) {
        const QPoint at(140, 110);
        QDragEnterEvent enter(at, Qt::CopyAction, &offer, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.controls().pictureFrame, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &offer, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.controls().pictureFrame, &drop);
    }
    void drop(const QMimeData& offer) {
        dropWithoutWaiting(offer);
        settle();
    }

    // A picture of the user's own first, so a failure shows it was kept.
    void showOwnPicture(QRgb colour) {
        test_pictures::ForeignOffer own({{QStringLiteral("image/png"), pngOf(colour)}});
        drop(own);
        ASSERT_EQ(shownColour(), colour);
    }

    std::atomic<int> insideRequests{0};
    const HttpTestServer inside{[this](const std::string&) {
        ++insideRequests;
        return Reply::ok(pngOf(qRgb(255, 0, 0)).toStdString());
    }};
    const HttpTestServer web{
        [port = inside.port()](const std::string& request) { return webReply(request, port); }};
    BackgroundTasks tasks;  // outlives the window, as the program's does
    MainWindow window;      // its catalogue site answers no load
    PictureIntake& intake = [this]() -> PictureIntake& {
        wireProgram(
            window,
            catalogue::Site("http://127.0.0.1:1", net::Routing{.internetPorts = {web.port()}}),
            tasks);
        return *window.findChild<PictureIntake*>();
    }();
    QTemporaryDir folder;
};

struct OfferCase {
    const char* name;
    QMap<QString, QByteArray> offer;
};

// A browser offers the address in one or more of its three forms; each alone brings
// the picture, named after its file, and the bar ends full and still.
TEST_F(BrowserDropTest, ADroppedAddressShowsThePicture) {
    const QByteArray url = QByteArray::fromStdString(address("/cat.png"));
    const std::vector<OfferCase> cases{
        {"uri-list", {{QStringLiteral("text/uri-list"), "# dragged\r\n" + url + "\r\n"}}},
        {"x-moz-url",
         {{QStringLiteral("text/x-moz-url"),
           utf16le(QString::fromLatin1(url) + QStringLiteral("\n一只猫"))}}},
        {"an img in html",
         {{QStringLiteral("text/html"),
           R"(<meta charset="utf-8"><img srcset="x.png 2x" src=")" + url + R"(?a=1&amp;b=2">)"}}},
        {"as a browser offers it: all three and plain text",
         {{QStringLiteral("text/uri-list"), url},
          {QStringLiteral("text/x-moz-url"), utf16le(QString::fromLatin1(url))},
          {QStringLiteral("text/html"), "<img src=\"" + url + "\">"},
          {QStringLiteral("text/plain"), url}}},
    };
    for (const OfferCase& row : cases) {
        SCOPED_TRACE(row.name);
        showOwnPicture(qRgb(0, 0, 255));
        const test_pictures::ForeignOffer offer(row.offer);
        drop(offer);
        EXPECT_EQ(shownColour(), kWebColour);
        EXPECT_EQ(window.findChild<PictureOutput*>()->pictureName(), u"cat");
        EXPECT_EQ(progressText(), "");
        EXPECT_FALSE(barMoving());
        EXPECT_EQ(window.controls().progressBar->position(), ProgressMeter::kFullPosition);
    }
}

// A file:// address reads the local file as a drop of that file does.
TEST_F(BrowserDropTest, AFileAddressReadsTheLocalFile) {
    const QString path = folder.filePath(QStringLiteral("我的 图.png"));
    ASSERT_TRUE(filled(qRgb(0, 200, 0)).save(path));
    const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    const test_pictures::ForeignOffer offer(
        {{QStringLiteral("text/x-moz-url"), utf16le(url + QStringLiteral("\ntitle"))}});
    drop(offer);
    EXPECT_EQ(shownColour(), qRgb(0, 200, 0));
    EXPECT_EQ(window.findChild<PictureOutput*>()->pictureName(), u"我的 图");
}

struct FailureCase {
    const char* name;
    QByteArray html;
    std::string shown;  // the bar's text
};

// Every way a picture dropped from a page can fail keeps the picture shown and says why.
TEST_F(BrowserDropTest, AFailedDropKeepsThePictureAndSaysWhy) {
    const auto img = [](const std::string& src) {
        return QByteArray::fromStdString("<img src=\"" + src + "\">");
    };
    const std::string secret = "http://127.0.0.1:" + std::to_string(inside.port()) + "/secret.png";
    const std::vector<FailureCase> cases{
        {"not found", img(address("/missing.png")), "拖放失败：网站回答 404 Not Found"},
        {"a page", img(address("/page.png")), "拖放失败：不是 PNG、JPEG、GIF、BMP 或 WebP 图片"},
        {"too large", img(address("/huge.png")), "拖放失败：图片太大"},
        {"a redirect from the internet to this machine", img(address("/inside.png")),
         "拖放失败：图片转向的地址不能打开（" + secret + "）"},
        {"javascript:", img("javascript:alert(1)"), "拖放失败：不能打开 javascript: 地址的图片"},
        {"ftp:", img("ftp://127.0.0.1/a.png"), "拖放失败：不能打开 ftp: 地址的图片"},
        {"data: of no picture", img("data:text/plain,hello"), "拖放失败：data: 地址里不是图片"},
        {"a relative address", img("a.png"), "拖放失败：图片地址不完整（a.png）"},
        {"no address", "<p>just words</p>", "拖放失败：没有图片"},
    };
    showOwnPicture(qRgb(0, 0, 255));
    for (const FailureCase& row : cases) {
        SCOPED_TRACE(row.name);
        const test_pictures::ForeignOffer offer({{QStringLiteral("text/html"), row.html}});
        drop(offer);
        EXPECT_EQ(shownColour(), qRgb(0, 0, 255));
        EXPECT_EQ(progressText(), row.shown);
        EXPECT_FALSE(barMoving());
    }
    EXPECT_EQ(insideRequests, 0);
}

// A paste of a page's copied picture is read as a drop is, and fails as a paste.
TEST_F(BrowserDropTest, APastedAddressIsReadAsADroppedOne) {
    auto* copied = new QMimeData;  // the clipboard owns it
    copied->setHtml(QString::fromStdString("<img src=\"" + address("/cat.png") + "\">"));
    QApplication::clipboard()->setMimeData(copied);
    intake.paste();
    settle();
    EXPECT_EQ(shownColour(), kWebColour);

    auto* missing = new QMimeData;
    missing->setUrls({QUrl(QString::fromStdString(address("/missing.png")))});
    QApplication::clipboard()->setMimeData(missing);
    intake.paste();
    settle();
    EXPECT_EQ(shownColour(), kWebColour);
    EXPECT_EQ(progressText(), "粘贴失败：网站回答 404 Not Found");
}

// A download that does not end is stopped by the next drop or by a face click: the
// newer action alone counts, the bar says so, and no worker stays behind.
TEST_F(BrowserDropTest, ADownloadOnItsWayGivesWayToANewerAction) {
    showOwnPicture(qRgb(0, 0, 255));
    const test_pictures::ForeignOffer slow(
        {{QStringLiteral("text/uri-list"), QByteArray::fromStdString(address("/slow.png"))}});
    {
        SCOPED_TRACE("a newer drop");
        dropWithoutWaiting(slow);
        ASSERT_TRUE(gui_test::waitUntil([this] { return web.requests().size() == 1; }));
        EXPECT_TRUE(barMoving()) << "the download shows in the bar";
        EXPECT_EQ(window.controls().progressBar->position(), 0);
        const test_pictures::ForeignOffer newer(
            {{QStringLiteral("image/png"), pngOf(qRgb(7, 7, 7))}});
        drop(newer);
        EXPECT_EQ(shownColour(), qRgb(7, 7, 7));
        EXPECT_EQ(progressText(), "");
        EXPECT_FALSE(barMoving());
    }
    {
        SCOPED_TRACE("a face click");
        QSignalSpy shown(&intake, &PictureIntake::pictureShown);
        dropWithoutWaiting(slow);
        ASSERT_TRUE(gui_test::waitUntil([this] { return web.requests().size() == 2; }));
        intake.stopReading();  // what a face click does to the intake
        EXPECT_FALSE(barMoving());
        settle();
        EXPECT_EQ(shownColour(), qRgb(7, 7, 7));
        EXPECT_EQ(shown.count(), 0);
        EXPECT_EQ(progressText(), "");
    }
}

}  // namespace
}  // namespace moxilo::app
