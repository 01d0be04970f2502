// Which picture a browser's offer of addresses leads to: the types a drag or copy
// out of a page holds, each as a browser writes it.

#include "moxilo/pictures/offered_address.h"

#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "moxilo/test_pictures/encoded_picture.h"

namespace moxilo::pictures {
namespace {

// Low byte first with no byte-order mark and no terminator, as text/x-moz-url is written.
QByteArray utf16le(const QString& text) {
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// Starts with the big-endian byte-order mark FE FF, then writes each character high byte first.
QByteArray utf16beWithMark(const QString& text) {
    QByteArray bytes("\xFE\xFF");
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() >> 8));
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
    }
    return bytes;
}

// A real 3 x 2 PNG, so the data: case can compare decoded byte counts.
QByteArray smallPng() {
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(qRgb(10, 200, 30));
    return test_pictures::encodedPicture(picture, "PNG");
}

// The outcome in one line: "web <url>", "file <path>", "bytes <size>", "refused <why>"
// or "none".
std::string described(const std::optional<PictureSource>& source) {
    if (!source) {
        return "none";
    }
    if (const auto* web = std::get_if<WebAddress>(&*source)) {
        return "web " + web->url.toStdString();
    }
    if (const auto* file = std::get_if<PictureFile>(&*source)) {
        return "file " + file->path.toStdString();
    }
    if (const auto* bytes = std::get_if<QByteArray>(&*source)) {
        return "bytes " + std::to_string(bytes->size());
    }
    // Anything that is not a web address, a file or bytes is taken as NoPicture.
    return "refused " + std::get<NoPicture>(*source).why.toStdString();
}

struct AddressCase {
    const char* name;
    std::vector<OfferedText> offers;
    std::string expected;
};

std::vector<OfferedText> uriList(const char* list) {
    return {{QStringLiteral("text/uri-list"), QByteArray(list)}};
}

std::vector<OfferedText> html(const char* piece) {
    return {{QStringLiteral("text/html"), QByteArray(piece)}};
}

std::vector<AddressCase> addressCases() {
    // An address line followed by a title line; only the first line is ever the address.
    const QString mozUrl = QStringLiteral("https://example.org/c.gif\n一张图");
    // Among offers, text/uri-list wins wherever it stands in the list. Within a uri-list, comments
    // and refused addresses are passed over, and a local file wins over a web address. In HTML
    // only the src of an img element counts: its entities are decoded, and a decoded quote comes
    // out percent-encoded as %22.
    return {
        {"uri-list: comments skipped, the first address taken",
         uriList("# from a page\r\n\r\nhttps://example.org/a.png\r\nhttps://example.org/b.png\r\n"),
         "web https://example.org/a.png"},
        {"uri-list: a refused address before a usable one",
         uriList("javascript:alert(1)\r\nhttp://example.org/b.png\r\n"),
         "web http://example.org/b.png"},
        {"uri-list: a local file goes before a web address",
         uriList("https://example.org/a.png\r\nfile:///tmp/a%20b.png\r\n"), "file /tmp/a b.png"},
        {"uri-list: only comments", uriList("# nothing here\r\n"), "none"},
        {"x-moz-url: UTF-16 address and title",
         {{QStringLiteral("text/x-moz-url"), utf16le(mozUrl)}},
         "web https://example.org/c.gif"},
        {"x-moz-url: UTF-16 with a big-endian mark and a final zero",
         {{QStringLiteral("text/x-moz-url"), utf16beWithMark(mozUrl + QChar(0))}},
         "web https://example.org/c.gif"},
        {"x-moz-url: a title is no address",
         {{QStringLiteral("text/x-moz-url"), utf16le(QStringLiteral("ftp://x/a.png\nhttps://t"))}},
         "refused 不能打开 ftp: 地址的图片"},
        {"uri-list goes before x-moz-url and html",
         {{QStringLiteral("text/html"), QByteArray("<img src=\"https://example.org/h.png\">")},
          {QStringLiteral("text/x-moz-url"), utf16le(mozUrl)},
          {QStringLiteral("text/uri-list"), QByteArray("https://example.org/u.png")}},
         "web https://example.org/u.png"},
        {"html: double quotes, other attributes first",
         html(R"(<meta charset='utf-8'><img alt="a > b" class=x src="https://example.org/d.png">)"),
         "web https://example.org/d.png"},
        {"html: single quotes, upper case, entities decoded",
         html("<IMG SRC='https://example.org/e.png?a=1&amp;b=2&#38;c=3&#x26;d=&quot;'/>"),
         "web https://example.org/e.png?a=1&b=2&c=3&d=%22"},
        {"html: unquoted", html("<img src=https://example.org/f.png width=2>"),
         "web https://example.org/f.png"},
        {"html: srcset and data-src are not the address",
         html(
             "<img srcset=\"https://example.org/2x.png 2x\" data-src=\"https://example.org/l.png\" "
             "src=\"https://example.org/1x.png\">"),
         "web https://example.org/1x.png"},
        {"html: only a srcset", html("<img srcset=\"https://example.org/2x.png 2x\">"), "none"},
        {"html: not an img element", html("<imgx src=\"https://example.org/x.png\"><p>text</p>"),
         "none"},
        {"html: a relative address has no page to resolve against", html("<img src=\"a.webp\">"),
         "refused 图片地址不完整（a.webp）"},
        {"javascript:", uriList("javascript:alert(document.cookie)"),
         "refused 不能打开 javascript: 地址的图片"},
        {"ftp:", uriList("ftp://example.org/a.png"), "refused 不能打开 ftp: 地址的图片"},
        {"a file on another machine", uriList("file://server/share/a.png"),
         "refused 只能打开本机上的图片文件"},
        {"a local file by localhost", uriList("file://localhost/tmp/x.png"), "file /tmp/x.png"},
        {"http without a host", uriList("http:///a.png"), "refused 图片地址无效（http:///a.png）"},
        {"data: a small picture in base64",
         html(("<img src=\"data:image/png;base64," + smallPng().toBase64().toStdString() + "\">")
                  .c_str()),
         "bytes " + std::to_string(smallPng().size())},
        {"data: not a picture", uriList("data:text/html,<script>x</script>"),
         "refused data: 地址里不是图片"},
        {"data: broken base64", uriList("data:image/png;base64,!!!!"),
         "refused data: 地址里的图片已损坏"},
        {"nothing at all", {}, "none"},
        {"empty offers", uriList(""), "none"},
    };
}

TEST(OfferedAddressTest, EachOfferLeadsToItsPictureOrItsRefusal) {
    for (const AddressCase& row : addressCases()) {
        // Each row's name goes with a failure, so one bad row does not hide the rest.
        EXPECT_EQ(described(addressedPicture(row.offers)), row.expected) << row.name;
    }
}

// A data: address larger than any picture read is refused before it is decoded.
TEST(OfferedAddressTest, ADataAddressPastTheLimitIsRefused) {
    // Every 4 base64 characters stand for 3 bytes, so the first part encodes exactly the limit,
    // and 4,096 more characters add 3,072 decoded bytes past it; the refusal is expected from the
    // length alone.
    const QString address = QStringLiteral("data:image/png;base64,") +
                            QString(kMaxPictureFileBytes / 3 * 4 + 4096, u'A');
    EXPECT_EQ(described(pictureAt(address)), "refused data: 地址里的图片太大");
}

// An offer made by Qt (a drop inside the desktop or a test) carries the same
// addresses: the offer's own types are what is read.
TEST(OfferedAddressTest, AQtOfferOfAddressesIsReadThroughItsTypes) {
    QMimeData offer;
    // QUrl encodes the space as %20, as the expected web address shows.
    offer.setUrls({QUrl(QStringLiteral("https://example.org/a b.png"))});
    EXPECT_EQ(described(pictureSourceOf(offer)), "web https://example.org/a%20b.png");
    EXPECT_TRUE(offersPicture(offer));
    QMimeData page;
    page.setHtml(QStringLiteral("<img src=\"https://example.org/p.png\">"));
    EXPECT_TRUE(offersPicture(page));
    EXPECT_EQ(described(pictureSourceOf(page)), "web https://example.org/p.png");
    QMimeData words;
    words.setText(QStringLiteral("https://example.org/p.png"));
    // Plain text is not offered as a picture, even when it reads as a picture's address.
    EXPECT_FALSE(offersPicture(words));
}

}  // namespace
}  // namespace moxilo::pictures
