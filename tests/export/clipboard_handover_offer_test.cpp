/*
 * Checks that handoverOfOffer turns what copyToClipboard put on the application clipboard into a
 * handover file that decodeHandover reads back as the same still picture, the GIF bytes and the
 * GIF's bare file name. A GIF too large for the file is dropped together with its name while the
 * PNG still goes. Clipboard contents without the program's PNG give nothing.
 */
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "moxilo/export/clipboard_handover.h"
#include "moxilo/export/clipboard_handover_file.h"
#include "moxilo/export/picture_copy.h"
#include "moxilo/test_pictures/encoded_picture.h"

namespace moxilo::exporting {
namespace {

// The single yellow pixel makes a flipped or shifted copy fail the comparison.
QImage stillPicture() {
    QImage picture(280, 220, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 200));
    picture.setPixel(7, 9, qRgb(255, 255, 0));
    return picture;
}

// Not a playable animation; its bytes need only pass through unchanged.
const QByteArray kGif = QByteArrayLiteral("GIF89a\x02\x00\x02\x00 two frames");

// handedGif and handedFileName are what the decoded file must hold after gif and gifFile are
// copied.
struct OfferCase {
    const char* name;
    QByteArray gif;
    QString gifFile;
    QByteArray handedGif;
    std::string handedFileName;
};

class HandoverOfOfferTest : public ::testing::TestWithParam<OfferCase> {};

TEST_P(HandoverOfOfferTest, HandsOverWhatTheCopyOffers) {
    const OfferCase& offer = GetParam();
    QClipboard& clipboard = *QApplication::clipboard();
    ASSERT_TRUE(copyToClipboard(stillPicture(), offer.gif, offer.gifFile, clipboard));
    const std::optional<std::string> file = handoverOfOffer(*clipboard.mimeData());
    ASSERT_TRUE(file.has_value());
    const std::optional<HandedOverPicture> handed = decodeHandover(*file);
    ASSERT_TRUE(handed.has_value());
    // The decoded PNG is brought to RGB32, the reference's format, before the pixel comparison.
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(handed->png), "PNG")
                  .convertToFormat(QImage::Format_RGB32),
              stillPicture());
    EXPECT_EQ(QByteArray::fromStdString(handed->gif), offer.handedGif);
    EXPECT_EQ(handed->gifFileName, offer.handedFileName);
}

// A full path is handed over as its last part only, e.g. "/folder/好的 face.gif" as "好的 face.gif".
INSTANTIATE_TEST_SUITE_P(
    Copies, HandoverOfOfferTest,
    ::testing::Values(OfferCase{"Still", {}, {}, {}, {}},
                      OfferCase{"MovingWithItsFile", kGif, QStringLiteral("/folder/好的 face.gif"),
                                kGif, "好的 face.gif"},
                      OfferCase{"MovingWithoutAFile", kGif, {}, kGif, {}},
                      // The still picture at least stays pasteable.
                      OfferCase{"MovingTooLargeToGoWhole",
                                QByteArray(static_cast<qsizetype>(kMaxHandoverBytes), 'g'),
                                QStringLiteral("/folder/big.gif"),
                                {},
                                {}}),
    [](const auto& test) { return std::string(test.param.name); });

// Offers without a picture of this program's making are not handed over, and
// nothing in them is decoded.
TEST(HandoverOfOfferTest, AnOfferWithoutThePicturesPngHandsOverNothing) {
    QMimeData text;
    // Plain text carries no PNG of this program's making.
    text.setText(QStringLiteral("a caption copied from its box"));
    EXPECT_EQ(handoverOfOffer(text), std::nullopt);

    QMimeData pixmap;
    pixmap.setData(QStringLiteral("image/x-portable-pixmap"),
                   test_pictures::encodedPicture(stillPicture(), "PPM"));
    // Guards against the case passing only because the PPM failed to encode.
    ASSERT_FALSE(pixmap.data(QStringLiteral("image/x-portable-pixmap")).isEmpty());
    EXPECT_EQ(handoverOfOffer(pixmap), std::nullopt);
}

}  // namespace
}  // namespace moxilo::exporting
