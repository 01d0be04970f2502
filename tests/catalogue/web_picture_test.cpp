// Pictures brought by their web address, downloaded from loopback servers that
// answer as the case asks: every outcome is a picture or a reason, in bounded time.

#include "moxilo/catalogue/web_picture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <string>
#include <thread>

#include "moxilo/loopback/http_test_server.h"
#include "moxilo/net/transfer_limits.h"
#include "moxilo/test_pictures/encoded_picture.h"

namespace moxilo::catalogue {
namespace {

using loopback::HttpTestServer;
using loopback::Reply;

QImage smallPicture() {
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(qRgb(20, 160, 90));
    return picture;
}

std::string pngBytes() {
    return test_pictures::encodedPicture(smallPicture(), "PNG").toStdString();
}

Reply unannouncedBody(std::size_t bytes) {
    Reply reply;
    reply.head = "HTTP/1.1 200 OK\r\n\r\n";
    reply.fillerBytes = bytes;
    reply.ending = Reply::Ending::close;
    return reply;
}

Reply cutBody() {
    Reply reply = Reply::ok(pngBytes());
    reply.body.resize(reply.body.size() / 2);
    reply.ending = Reply::Ending::close;
    return reply;
}

Reply redirectTo(const std::string& location) {
    return Reply::withStatus("HTTP/1.1 302 Found", "Location: " + location + "\r\n", "moved");
}

pictures::UserPicture readAddress(WebPictures& pictures, const std::string& url) {
    return pictures.read(pictures::WebAddress{QString::fromStdString(url)}, {});
}

TEST(WebPictureTest, ADownloadedPictureIsReadAsTheUsersOwn) {
    const HttpTestServer server(
        [](const std::string&) { return Reply::ok(pngBytes(), "Content-Type: image/png\r\n"); });
    WebPictures pictures;
    const pictures::UserPicture read = readAddress(pictures, server.url("/a.png"));
    EXPECT_EQ(read.failure, QString());
    EXPECT_EQ(read.picture.convertToFormat(QImage::Format_RGB32), smallPicture());
    EXPECT_EQ(read.bytes.toStdString(), pngBytes());
}

struct FailureCase {
    const char* name;
    Reply reply;
    std::string reason;
};

// Each way a download can fail gives its own reason; none gives a picture.
TEST(WebPictureTest, AFailedDownloadSaysWhy) {
    const FailureCase cases[] = {
        {"not found", Reply::withStatus("HTTP/1.1 404 Not Found", "", "<html>404</html>"),
         "网站回答 404 Not Found"},
        {"an error page answered 200", Reply::ok("<html>oops</html>"),
         "不是 PNG、JPEG、GIF、BMP 或 WebP 图片"},
        {"past the size limit", unannouncedBody(net::kMaxBodyBytes + 1), "图片太大"},
        {"cut short", cutBody(), "图片没有下载完"},
        {"a redirect to a file", redirectTo("file:///etc/passwd"),
         "图片转向的地址不能打开（file:///etc/passwd）"},
    };
    for (const FailureCase& row : cases) {
        const HttpTestServer server([&row](const std::string&) { return row.reply; });
        WebPictures pictures;
        const pictures::UserPicture read = readAddress(pictures, server.url("/a.png"));
        EXPECT_TRUE(read.picture.isNull()) << row.name;
        EXPECT_EQ(read.failure.toStdString(), row.reason) << row.name;
    }
    WebPictures pictures;
    EXPECT_EQ(readAddress(pictures, "http://127.0.0.1:" +
                                        std::to_string(HttpTestServer::unusedPort()) + "/a.png")
                  .failure.toStdString(),
              "连不上图片所在的网站");
}

// A site on the internet cannot send the download to a service on the user's machine:
// here the first server counts as an internet site and redirects to a loopback one.
TEST(WebPictureTest, ARedirectFromTheInternetToThisMachineIsRefused) {
    const HttpTestServer inside([](const std::string&) { return Reply::ok(pngBytes()); });
    const std::string target = inside.url("/secret.png");
    const HttpTestServer outside([&target](const std::string&) { return redirectTo(target); });
    WebPictures pictures(net::Routing{.internetPorts = {outside.port()}});
    const pictures::UserPicture read = readAddress(pictures, outside.url("/a.png"));
    EXPECT_TRUE(read.picture.isNull());
    EXPECT_EQ(read.failure.toStdString(), "图片转向的地址不能打开（" + target + "）");
    EXPECT_TRUE(inside.requests().empty());
}

TEST(WebPictureTest, AStopEndsADownloadThatHangs) {
    const HttpTestServer server([](const std::string&) {
        Reply reply;
        reply.ending = Reply::Ending::stall;
        return reply;
    });
    WebPictures pictures;  // the program's own time-outs: a minute of silence
    std::stop_source stop;
    const std::jthread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    const pictures::UserPicture read = pictures.read(
        pictures::WebAddress{QString::fromStdString(server.url("/a.png"))}, stop.get_token());
    EXPECT_TRUE(read.picture.isNull());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// What needs no download is read where it is, as the user's own picture.
TEST(WebPictureTest, OtherSourcesAreReadWithoutADownload) {
    WebPictures pictures;
    const QByteArray bytes = test_pictures::encodedPicture(smallPicture(), "PNG");
    EXPECT_EQ(pictures.read(bytes, {}).picture.convertToFormat(QImage::Format_RGB32),
              smallPicture());
    EXPECT_EQ(pictures.read(pictures::NoPicture{QStringLiteral("没有图片")}, {}).failure,
              QStringLiteral("没有图片"));
}

}  // namespace
}  // namespace moxilo::catalogue
