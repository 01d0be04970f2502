// The whole program against a site that misbehaves in every way we know of.
// One table of cases, one runner. Each case must leave the program responsive
// (no interface-thread stall over 200 ms), show the failure the way a failed
// load or preview shows it, stay within its memory budget and end promptly.

#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gif_bytes.h"
#include "moxilo/app/program.h"
#include "moxilo/gui_test/wait.h"
#include "moxilo/loopback/http_test_server.h"
#include "moxilo/net/routing.h"
#include "moxilo/test_pictures/encoded_picture.h"
#include "webp_bytes.h"
#include "widgets/catalogue_list.h"
#include "widgets/picture_box.h"
#include "widgets/progress_meter.h"
#include "window/main_window.h"
#include "window/status_line.h"

namespace moxilo::app {
namespace {

using namespace std::chrono_literals;
using loopback::HttpTestServer;
using loopback::Reply;

constexpr auto kMaxStall = 200ms;
constexpr long kMemoryBudgetKiB = 300L * 1024;
// AddressSanitizer's shadow memory and quarantine inflate every figure: the
// budget holds for the program as shipped.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryIsMeasurable = false;
#else
constexpr bool kMemoryIsMeasurable = true;
#endif

std::string listingItem(const std::string& id, const std::string& title) {
    return "<li><a href=\"make.aspx?id=" + id + "\"><div class=\"image\"><img alt=\"" + title +
           "\" src=\"x.jpg\" /></div></a></li>\r\n";
}

std::string listingOf(int items) {
    std::string page = "<html><head><meta charset=\"utf-8\"></head><body><ul>\r\n";
    for (int i = 0; i < items; ++i) {
        page += listingItem(std::to_string(1000 + i % 9000), "表情" + std::to_string(i));
    }
    return page + "</ul></body></html>";
}

// A real 16 x 16 JPEG.
std::string smallJpeg() {
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::yellow);
    return test_pictures::encodedPicture(small, "JPEG").toStdString();
}

// A real 16 x 16 JPEG whose frame header then claims 60000 x 60000 pixels.
std::string jpegClaimingAnEnormousSize() {
    std::string jpeg = smallJpeg();
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF &&
            static_cast<unsigned char>(jpeg[i + 1]) == 0xC0) {
            for (const std::size_t field : {i + 5, i + 7}) {  // height, then width
                jpeg[field] = static_cast<char>(60000 >> 8);
                jpeg[field + 1] = static_cast<char>(60000 & 0xFF);
            }
            break;
        }
    }
    return jpeg;
}

// A page of `bytes` bytes that declares `charset` and repeats `filler` after the declaration.
Reply pageDeclaring(const std::string& charset, std::string filler, std::size_t bytes) {
    Reply reply = Reply::ok("<html><head><meta charset=" + charset + "></head><body>\r\n");
    reply.fillerBytes = bytes - reply.body.size();
    reply.fillerPattern = std::move(filler);
    reply.head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(bytes) + "\r\n\r\n";
    return reply;
}

Reply cutShort(std::string body, std::size_t announced, Reply::Ending ending) {
    Reply reply = Reply::ok(std::move(body));
    reply.head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(announced) + "\r\n\r\n";
    reply.ending = ending;
    return reply;
}

long peakMemoryKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

enum class Action {
    Load,
    Preview,
    // A click on the first of three rows, then, once its picture is asked
    // for, a click on the third.
    PreviewThenOvertake,
    LoadOvertakingAHang,  // load, and load again once the first request has arrived
};
enum class Outcome {
    FailureShown,      // the list is empty and the progress bar names the failure
    FailureAfterRows,  // the rows that arrived (as many as `rows`) and the failure
    EmptyList,         // a page without items: empty list, no failure
    Rows,              // rows shown (as many as `rows`)
    StillLoading,      // never finishes within the case; the program must still end at once
    EmptyPicture,      // the picture box shows nothing
    // The box shows the last click's face within a second of its bytes.
    OvertakingFaceShown,
    // The box shows a picture and the progress bar's text begins with `note`.
    PictureWithNote,
    Plays,  // the box shows one picture, then another
};

struct HostileCase {
    const char* name;
    Action action;
    std::function<Reply()> listing;       // the listing page's reply
    std::function<Reply()> picture = {};  // the picture store's reply
    Outcome outcome;
    int rows = 0;
    bool nobodyListens = false;
    // The picture store's reply to one request, for cases whose rows differ.
    std::function<Reply(const std::string& request)> pictureFor = {};
    bool siteOnTheInternet = false;  // the site's loopback server stands in for one there
    const char* note = "";
};

const Reply kGoodListing = Reply::ok(listingOf(3));

std::string repeated(std::string_view piece, std::size_t times) {
    std::string result;
    result.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        result += piece;
    }
    return result;
}

Reply oneItemTitled(const std::string& title) {
    return Reply::ok("<html><head><meta charset=\"utf-8\"></head><body><ul>\r\n" +
                     listingItem("1001", title) + "</ul></body></html>");
}

// The first listing request hangs after half a page; every later one is answered.
std::function<Reply()> firstListingHangs() {
    return [served = std::make_shared<std::atomic<int>>(0)] {
        if (served->fetch_add(1) > 0) {
            return kGoodListing;
        }
        return cutShort(listingOf(50), 1 << 20, Reply::Ending::stall);
    };
}
const Reply kMade = Reply::ok("<html>made</html>");

using animation::testing::GifBytes;
using animation::testing::RawImage;

const std::vector<QRgb> kGifColours = {qRgb(255, 0, 0), qRgb(0, 0, 255)};

RawImage gifSquare(int side, std::uint8_t index) {
    return {0,
            0,
            side,
            side,
            std::vector<std::uint8_t>(static_cast<std::size_t>(side) * side, index),
            false,
            {}};
}

Reply gifReply(const QByteArray& gif) {
    return Reply::ok(gif.toStdString(), "Content-Type: image/gif\r\n");
}

// A good first frame, then `second`'s bytes as the next frame, delays of 0.
Reply gifWithSecondFrame(const std::function<void(GifBytes&)>& second) {
    GifBytes gif;
    gif.screen(16, 16, kGifColours).loop(0).control(1, 0).image(gifSquare(16, 0)).control(1, 0);
    second(gif);
    return gifReply(gif.trailer().bytes());
}

// Four frames of 4096 x 4096, one colour each, as giflib compresses them: a
// file of kilobytes that decodes to a quarter of a gigabyte.
Reply tinyGifDecodingHuge() {
    constexpr int kSide = 4096;
    QByteArray bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(
        &bytes,
        [](GifFileType* file, const GifByteType* data, int length) {
            static_cast<QByteArray*>(file->UserData)
                ->append(reinterpret_cast<const char*>(data), length);
            return length;
        },
        &error);
    const std::array<GifColorType, 2> palette{GifColorType{255, 0, 0}, GifColorType{0, 0, 255}};
    const std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> colours(
        GifMakeMapObject(2, palette.data()), GifFreeMapObject);
    EGifPutScreenDesc(gif, kSide, kSide, 1, 0, colours.get());
    std::vector<GifPixelType> row(kSide);
    for (int frame = 0; frame < 4; ++frame) {
        EGifPutImageDesc(gif, 0, 0, kSide, kSide, false, nullptr);
        std::ranges::fill(row, static_cast<GifPixelType>(frame % 2));
        for (int y = 0; y < kSide; ++y) {
            EGifPutLine(gif, row.data(), kSide);
        }
    }
    EGifCloseFile(gif, &error);
    return gifReply(bytes);
}

Reply webpReply(const QByteArray& webp) {
    return Reply::ok(webp.toStdString(), "Content-Type: image/webp\r\n");
}

QByteArray threeWebpFrames() {
    using animation::testing::filled;
    return animation::testing::placedAnimation(QSize(16, 16), 0,
                                               {{.image = filled(QSize(16, 16), 0xFFFF0000)},
                                                {.image = filled(QSize(16, 16), 0xFF00FF00)},
                                                {.image = filled(QSize(16, 16), 0xFF0000FF)}});
}

// One of its own colour for each pixel, so that every pixel takes bits to tell.
QImage noiseOfSide(int side) {
    QImage noise(side, side, QImage::Format_RGB32);
    for (int i = 0; i < side * side; ++i) {
        noise.setPixel(i % side, i / side, qRgb(i % 256, (i * 37) % 256, (i * 101) % 256));
    }
    return noise;
}

// A lossless still whose header claims 2000 x 2000 pixels over the data of 16 x 16.
QByteArray webpClaimingMorePixels() {
    QByteArray webp = animation::testing::encodedWebp(noiseOfSide(16));
    const std::uint32_t claimed = 1999U | (1999U << 14) | (1U << 28);
    for (int i = 0; i < 4; ++i) {
        webp[21 + i] = static_cast<char>((claimed >> (8 * i)) & 0xFF);  // past RIFF, VP8L, 0x2F
    }
    return webp;
}

QByteArray webpOfOnePixelFrames(QSize canvas, int frames) {
    using animation::testing::filled;
    QByteArray chunks = animation::testing::animationHeader(canvas, 0);
    const QByteArray frame =
        animation::testing::anmfChunk({.image = filled(QSize(1, 1), 0xFF0000FF)});
    for (int i = 0; i < frames; ++i) {
        chunks += frame;
    }
    return animation::testing::riffWebp(chunks);
}

// A service on the user's own machine that answers like the site.
const HttpTestServer& serviceOnThisMachine() {
    static const HttpTestServer service([](const std::string&) { return kGoodListing; });
    return service;
}

std::vector<HostileCase> hostileCases() {
    return {
        {"SlowTrickle",
         Action::Load,
         [] {
             Reply reply = cutShort(listingOf(50), 1 << 20, Reply::Ending::stall);
             reply.tricklePause = 50ms;
             return reply;
         },
         {},
         Outcome::StillLoading},
        {"BodyCutShort",
         Action::Load,
         [] { return cutShort(listingOf(10), 1 << 20, Reply::Ending::close); },
         {},
         Outcome::FailureAfterRows,
         10},
        {"Status500WithHtml",
         Action::Load,
         [] {
             return Reply::withStatus("HTTP/1.1 500 Internal Server Error",
                                      "Content-Type: text/html\r\n", "<html>server error</html>");
         },
         {},
         Outcome::EmptyList},
        {"Body200MiB",
         Action::Load,
         [] {
             Reply reply = cutShort({}, std::size_t{200} << 20, Reply::Ending::close);
             reply.fillerBytes = std::size_t{200} << 20;
             return reply;
         },
         {},
         Outcome::FailureShown},
        {"RedirectLoop",
         Action::Load,
         [] {
             return Reply::withStatus("HTTP/1.1 302 Found",
                                      "Location: /face/ListWithImage.aspx?pn=1\r\n", {});
         },
         {},
         Outcome::FailureShown},
        {"RedirectToFile",
         Action::Load,
         [] {
             return Reply::withStatus("HTTP/1.1 302 Found", "Location: file:///etc/passwd\r\n", {});
         },
         {},
         Outcome::FailureShown},
        {"NulAndInvalidBytesInTitles",
         Action::Load,
         [] {
             std::string page = listingItem("101", "ok") + listingItem("102", "\xFF\xFE\x80") +
                                listingItem("103", std::string("a\0b", 3)) +
                                listingItem("104", "late");
             return Reply::ok(page);
         },
         {},
         Outcome::Rows,
         2},
        {"HundredThousandItems",
         Action::Load,
         [] { return Reply::ok(listingOf(100'000)); },
         {},
         Outcome::Rows,
         100'000},
        {"ResetMidBody",
         Action::Load,
         [] { return cutShort(listingOf(10), 1 << 20, Reply::Ending::reset); },
         {},
         Outcome::FailureAfterRows,
         10},
        {"NobodyListens",
         Action::Load,
         [] { return kGoodListing; },
         {},
         Outcome::FailureShown,
         0,
         true},
        {.name = "GifOfAHundredThousandFrames",
         .action = Action::Preview,
         .listing = [] { return kGoodListing; },
         .picture =
             [] {
                 GifBytes gif;
                 gif.screen(1, 1, kGifColours);
                 for (int i = 0; i < 100'000; ++i) {
                     gif.control(0, 1).image(gifSquare(1, static_cast<std::uint8_t>(i % 2)));
                 }
                 return gifReply(gif.trailer().bytes());
             },
         .outcome = Outcome::PictureWithNote,
         .note = "动图太大："},
        {.name = "GifFrameClaimingSixtyThousandSquare",
         .action = Action::Preview,
         .listing = [] { return kGoodListing; },
         .picture =
             [] {
                 return gifWithSecondFrame([](GifBytes& gif) {
                     gif.imageWithData(60000, 60000, std::string("\x02\x02\x4C\x01\x00", 5));
                 });
             },
         .outcome = Outcome::PictureWithNote,
         .note = "动图已损坏："},
        {.name = "GifLzwGarbage",
         .action = Action::Preview,
         .listing = [] { return kGoodListing; },
         .picture =
             [] {
                 return gifWithSecondFrame([](GifBytes& gif) {
                     gif.imageWithData(
                         16, 16, "\x02\x08\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF" + std::string(1, '\0'));
                 });
             },
         .outcome = Outcome::PictureWithNote,
         .note = "动图已损坏："},
        {.name = "GifCutShort",
         .action = Action::Preview,
         .listing = [] { return kGoodListing; },
         .picture =
             [] {
                 QByteArray gif = GifBytes()
                                      .screen(16, 16, kGifColours)
                                      .control(1, 5)
                                      .image(gifSquare(16, 0))
                                      .control(1, 5)
                                      .image(gifSquare(16, 1))
                                      .control(1, 5)
                                      .image(gifSquare(16, 0))
                                      .bytes();
                 gif.chop(20);  // two whole frames, then the third cut
                 return gifReply(gif);
             },
         .outcome = Outcome::PictureWithNote,
         .note = "动图已损坏："},
        {.name = "GifOfZeroDelaysEverywhere",
         .action = Action::Preview,
         .listing = [] { return kGoodListing; },
         .picture =
             [] { return gifWithSecondFrame([](GifBytes& gif) { gif.image(gifSquare(16, 1)); }); },
         .outcome = Outcome::Plays},
        {.name = "TinyGifDecodingHuge",
         .action = Action::Preview,
         .listing = [] { return kGoodListing; },
         .picture =
             [] {
                 static const Reply reply = tinyGifDecodingHuge();
                 return reply;
             },
         // Four frames of the largest screen pass the budget over the whole GIF.
         .outcome = Outcome::PictureWithNote,
         .note = "动图太大："},
        {.name = "WebpCutInAChunk",
         .action = Action::Preview,
         .listing = [] { return kGoodListing; },
         .picture = [] { return webpReply(threeWebpFrames().chopped(40)); },
         .outcome = Outcome::PictureWithNote,
         .note = "动图已损坏："},
        {.name = "WebpRiffSizePastTheFile",
         .action = Action::Preview,
         .listing = [] { return kGoodListing; },
         .picture =
             [] {
                 QByteArray webp = threeWebpFrames();
                 webp[6] = static_cast<char>(webp[6] + 1);  // 64 KiB more than there is
                 return webpReply(webp);
             },
         .outcome = Outcome::PictureWithNote,
         .note = "动图已损坏："},
        {.name = "WebpCanvasOf16383Square",
         .action = Action::Preview,
         .listing = [] { return kGoodListing; },
         .picture = [] { return webpReply(webpOfOnePixelFrames(QSize(16383, 16383), 2)); },
         .outcome = Outcome::EmptyPicture},
        {.name = "WebpOfTenThousandFramesOfOnePixel",
         .action = Action::Preview,
         .listing = [] { return kGoodListing; },
         .picture = [] { return webpReply(webpOfOnePixelFrames(QSize(1, 1), 10'000)); },
         .outcome = Outcome::PictureWithNote,
         .note = "动图太大："},
        {.name = "WebpFrameOutsideTheCanvas",
         .action = Action::Preview,
         .listing = [] { return kGoodListing; },
         .picture =
             [] {
                 using animation::testing::filled;
                 return webpReply(animation::testing::placedAnimation(
                     QSize(16, 16), 0,
                     {{.image = filled(QSize(16, 16), 0xFFFF0000)},
                      {.image = filled(QSize(8, 8), 0xFF00FF00), .place = QPoint(12, 12)}}));
             },
         .outcome = Outcome::EmptyPicture},
        {.name = "WebpClaimingMorePixelsThanItHolds",
         .action = Action::Preview,
         .listing = [] { return kGoodListing; },
         .picture = [] { return webpReply(webpClaimingMorePixels()); },
         .outcome = Outcome::EmptyPicture},
        {"GarbageAsPicture", Action::Preview, [] { return kGoodListing; },
         [] { return Reply::ok(std::string(5000, '\x5A'), "Content-Type: image/jpeg\r\n"); },
         Outcome::EmptyPicture},
        {"JpegClaimingSixtyThousandSquare", Action::Preview, [] { return kGoodListing; },
         [] { return Reply::ok(jpegClaimingAnEnormousSize(), "Content-Type: image/jpeg\r\n"); },
         Outcome::EmptyPicture},
        {.name = "PictureNeverFinishesThenAnotherRow",
         .action = Action::PreviewThenOvertake,
         .listing = [] { return kGoodListing; },
         .outcome = Outcome::OvertakingFaceShown,
         .pictureFor =
             [](const std::string& request) {
                 if (request.find("/0000000101/") == std::string::npos) {
                     return Reply::ok(smallJpeg(), "Content-Type: image/jpeg\r\n");
                 }
                 return cutShort(std::string(100, 'j'), 100'000, Reply::Ending::stall);
             }},
        {.name = "InternetSiteRedirectsToThisMachine",
         .action = Action::Load,
         .listing =
             [] {
                 return Reply::withStatus(
                     "HTTP/1.1 302 Found",
                     "Location: " + serviceOnThisMachine().url("/face/ListWithImage.aspx?pn=1") +
                         "\r\n",
                     {});
             },
         .outcome = Outcome::FailureShown,
         .siteOnTheInternet = true},
        // Every paint lays out the text of each cell it shows.
        {"TwoMillionCharacterTitle",
         Action::Load,
         [] { return oneItemTitled(repeated("表", 2'000'000)); },
         {},
         Outcome::Rows,
         1},
        // A 12 MB page whose one title is a linear scan longer than any fixed match limit.
        {"EightMillionCharacterTitle",
         Action::Load,
         [] { return oneItemTitled(repeated("aaa表", 2'000'000)); },
         {},
         Outcome::Rows,
         1},
        {"OvertakenLoadHangs",
         Action::LoadOvertakingAHang,
         firstListingHangs(),
         {},
         Outcome::Rows,
         3},
        // iconv's TSCII makes four UTF-16 units of the byte 82; browsers know no such
        // charset, so the page reads as code page 936 and holds no items.
        {"TsciiDeclaredBigPage",
         Action::Load,
         [] { return pageDeclaring("tscii", "\x82", std::size_t{24} << 20); },
         {},
         Outcome::EmptyList},
        // Each byte of IBM866 box drawing takes three bytes of UTF-8: decoded, the page
        // would pass the page cap, and reads as a page that failed to decode.
        {"ExpandingCharsetPastThePageCap",
         Action::Load,
         [] { return pageDeclaring("ibm866", "\xDB", std::size_t{30} << 20); },
         {},
         Outcome::EmptyList},
    };
}

class HostileSiteTest : public ::testing::TestWithParam<HostileCase> {
protected:
    HostileSiteTest()
        : server([this](const std::string& request) {
              if (request.starts_with("POST ")) {
                  return kMade;
              }
              const bool store = request.find("/face/store/") != std::string::npos;
              if (store) {
                  lastStoreRequest = std::chrono::steady_clock::now();
              }
              if (store && GetParam().pictureFor) {
                  return GetParam().pictureFor(request);
              }
              if (store && GetParam().picture) {
                  return GetParam().picture();
              }
              return GetParam().listing();
          }) {
        // A 10 ms tick on the interface thread: the largest gap is the longest stall.
        connect();
    }

    void connect() {
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [this] {
            if (sinceTick.isValid()) {
                longestStall = std::max(longestStall, sinceTick.restart());
            } else {
                sinceTick.start();
            }
        });
    }

    std::string root() const {
        return GetParam().nobodyListens
                   ? "http://127.0.0.1:" + std::to_string(HttpTestServer::unusedPort())
                   : server.url("");
    }

    const MainWindowControls& controls() const { return program->window()->controls(); }

    bool loadFinished() const {
        return controls().progressBar->position() == ProgressMeter::kFullPosition &&
               !program->window()->findChild<StatusLine*>()->loadRunning();
    }

    HttpTestServer server;
    std::optional<Program> program;
    QTimer ticker;
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    std::atomic<std::chrono::steady_clock::time_point> lastStoreRequest{};
};

TEST_P(HostileSiteTest, ProgramStaysResponsiveShowsTheFailureAndEndsAtOnce) {
    const HostileCase& hostile = GetParam();
    if (hostile.picture) {
        hostile.picture();  // a reply made once and kept is made before the stalls count
    }
    net::Routing routing;
    if (hostile.siteOnTheInternet) {
        routing.internetPorts.push_back(server.port());
    }
    program.emplace(catalogue::Site(root(), routing));
    program->showCentred();
    ticker.start();
    auto* list = controls().catalogueList;
    auto* box = controls().pictureBox;

    if (hostile.action == Action::Preview) {
        QImage previous(8, 8, QImage::Format_RGB32);
        previous.fill(Qt::red);
        box->setPicture(previous);
        list->mutableCatalogue().appendRows({{u"123", u"t"}});
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 1)).center());
    } else if (hostile.action == Action::PreviewThenOvertake) {
        list->mutableCatalogue().appendRows({{u"101", u"a"}, {u"102", u"b"}, {u"103", u"c"}});
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(0, 1)).center());
        ASSERT_TRUE(gui_test::waitUntil([&] { return server.requests().size() >= 2; }));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(2, 1)).center());
    } else {
        QTest::mouseClick(controls().loadButton, Qt::LeftButton);
    }
    if (hostile.action == Action::LoadOvertakingAHang) {
        ASSERT_TRUE(gui_test::waitUntil([&] { return !server.requests().empty(); }));
        QTest::mouseClick(controls().loadButton, Qt::LeftButton);
    }
    // The press's own rows show as soon as they arrive, whatever hangs before them.
    const auto loadBound = hostile.action == Action::LoadOvertakingAHang ? 5s : 60s;

    switch (hostile.outcome) {
        case Outcome::FailureShown:
            ASSERT_TRUE(gui_test::waitUntil([&] { return loadFinished(); }, 60s));
            EXPECT_EQ(list->model()->rowCount(), 0);
            EXPECT_TRUE(controls().progressBar->isTextVisible());
            EXPECT_TRUE(controls().progressBar->format().contains(QStringLiteral("读取失败")));
            break;
        case Outcome::EmptyList:
            ASSERT_TRUE(gui_test::waitUntil([&] { return loadFinished(); }, 60s));
            EXPECT_EQ(list->model()->rowCount(), 0);
            EXPECT_FALSE(controls().progressBar->isTextVisible());
            break;
        case Outcome::FailureAfterRows:
            ASSERT_TRUE(gui_test::waitUntil([&] { return loadFinished(); }, 60s));
            EXPECT_EQ(list->model()->rowCount(), hostile.rows);
            EXPECT_TRUE(
                controls().progressBar->format().startsWith(QStringLiteral("读取失败：713")));
            break;
        case Outcome::Rows:
            // An overtaken load that ends fills the bar too: wait for the rows as well.
            EXPECT_TRUE(gui_test::waitUntil(
                [&] { return loadFinished() && list->model()->rowCount() == hostile.rows; },
                loadBound));
            EXPECT_EQ(list->model()->rowCount(), hostile.rows);
            break;
        case Outcome::StillLoading:
            QTest::qWait(2000);
            EXPECT_FALSE(loadFinished());
            break;
        case Outcome::EmptyPicture:
            EXPECT_TRUE(gui_test::waitUntil([&] { return server.requests().size() >= 2; }));
            EXPECT_TRUE(gui_test::waitUntil([&] { return box->picture().isNull(); }))
                << "the previous picture is not kept";
            QTest::qWait(100);
            EXPECT_TRUE(box->picture().isNull());
            break;
        case Outcome::PictureWithNote:
            ASSERT_TRUE(gui_test::waitUntil([&] {
                return controls().progressBar->isTextVisible() &&
                       controls().progressBar->format().startsWith(QString::fromUtf8(hostile.note));
            })) << controls().progressBar->format().toStdString();
            EXPECT_FALSE(box->picture().isNull());
            break;
        case Outcome::Plays: {
            ASSERT_TRUE(
                gui_test::waitUntil([&] { return box->picture().size() == box->size(); }, 30s));
            const QImage first = box->picture();
            EXPECT_TRUE(gui_test::waitUntil([&] { return box->picture() != first; }, 30s));
            break;
        }
        case Outcome::OvertakingFaceShown:
            ASSERT_TRUE(gui_test::waitUntil([&] { return !box->picture().isNull(); }))
                << "the overtaking click's face never showed";
            EXPECT_LT(std::chrono::steady_clock::now() - lastStoreRequest.load(), 1s)
                << "shown long after its bytes were sent";
            break;
    }
    if (hostile.action == Action::LoadOvertakingAHang) {
        EXPECT_TRUE(gui_test::waitUntil([&] { return server.connectionsEnded() >= 2; }, 2s))
            << "the press stops the load it overtakes, which gives its connection up";
    }
    QTest::qWait(50);
    EXPECT_LT(longestStall, kMaxStall.count()) << "longest interface-thread stall, ms";
    if (kMemoryIsMeasurable) {
        EXPECT_LT(peakMemoryKiB(), kMemoryBudgetKiB);
    }

    QElapsedTimer closing;
    closing.start();
    EXPECT_TRUE(program->finish(2s)) << "work still running after the window closed";
    EXPECT_LT(closing.elapsed(), 2500);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileSiteTest, ::testing::ValuesIn(hostileCases()),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace moxilo::app
