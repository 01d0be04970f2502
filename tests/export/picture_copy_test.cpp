/*
 * Tests copying the picture frame to the clipboard, both through the main window's copy button and
 * by calling copyToClipboard directly. The fixture shows a wired main window, waits until it is
 * exposed and clears the clipboard, so every test starts with nothing offered. The copied image is
 * compared with a grab of the frame as shown. The offered BMP is compared byte for byte with
 * snapshotBytes of the same picture, and repeated requests for PNG or BMP must hand back the bytes
 * made the first time. Further tests cover handles in the copy, a second copy replacing the first,
 * failures leaving earlier content, and the snapshot's size.
 */
#include "moxilo/export/picture_copy.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "moxilo/export/picture_drag_data.h"
#include "start/program_wiring.h"
#include "widgets/picture_box.h"
#include "window/main_window.h"

namespace moxilo::exporting {
namespace {

using app::MainWindow;

class PictureCopyTest : public ::testing::Test {
protected:
    // Waiting for exposure lets grab() and the copy render real pixels, and clearing the clipboard
    // keeps an earlier test's content from passing for this one's.
    PictureCopyTest() {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        QApplication::clipboard()->clear();
    }

    QRect frameRect() const { return window.controls().pictureFrame->geometry(); }

    void pressCopy() { QTest::mouseClick(window.controls().copyButton, Qt::LeftButton); }

    static QImage clipboardImage() {
        // Converting to RGB32 lets the comparisons with QImage's == ignore whatever format the
        // platform's clipboard hands back.
        return QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    }

    MainWindow window;
    // Members are built in declaration order, so window already exists when wireWindow is called
    // with it.
    app::WindowParts parts = app::wireWindow(window);
};

TEST_F(PictureCopyTest, CopyPutsTheFrameAsShownOnTheClipboard) {
    QImage face(50, 40, QImage::Format_RGB32);
    face.fill(QColor(200, 120, 40));
    window.controls().pictureBox->setPicture(face);
    window.controls().caption2TextBox->setText(QStringLiteral("好的"));
    pressCopy();
    const QImage copied = clipboardImage();
    // 280 x 220 is the size of the picture frame, so the copy must be the frame at one pixel per
    // pixel.
    ASSERT_EQ(copied.size(), QSize(280, 220));
    const QImage shown = window.grab(frameRect()).toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(copied, shown);
    // The 50 x 40 face is stretched over the whole frame, so a pixel near the top-left corner
    // carries the fill colour unchanged.
    EXPECT_EQ(copied.pixelColor(5, 5), QColor(200, 120, 40)) << "the face, stretched";
}

TEST_F(PictureCopyTest, PastingAsBmpGivesTheSnapshotBytes) {
    pressCopy();
    const QImage shown = snapshot(window, frameRect(), QSize(280, 220));
    const std::vector<std::uint8_t> bytes = snapshotBytes(shown);
    const QByteArray offered =
        QApplication::clipboard()->mimeData()->data(QString::fromLatin1(kBmpMimeType));
    // 54 bytes of BMP headers plus 280 x 220 pixels at 3 bytes each, which is 184 800. A row of
    // 280 x 3 = 840 bytes is already a multiple of 4, so no row padding is added.
    ASSERT_EQ(offered.size(), 54 + 184'800);
    // The three-iterator std::equal reads only bytes.size() entries of offered, so the size check
    // above is what keeps it within the array.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), offered.begin(), [](std::uint8_t a, char b) {
        return a == static_cast<std::uint8_t>(b);
    }));
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasImage())
        << "and as a picture for the rest";
}

TEST_F(PictureCopyTest, EachRequestForPngOrBmpGetsTheBytesMadeAtTheFirst) {
    window.controls().caption2TextBox->setText(QStringLiteral("好的"));
    pressCopy();
    const QMimeData& offer = *QApplication::clipboard()->mimeData();
    // What the platform adds every picture format it writes to (on X11, image/png first).
    EXPECT_EQ(offer.formats(), (QStringList{QStringLiteral("application/x-qt-image"),
                                            QString::fromLatin1(kBmpMimeType)}));
    // PNG is requested even though it is not in the listed formats, and it must still give bytes
    // that decode to the clipboard image.
    for (const char* type : {kPngMimeType, kBmpMimeType}) {
        SCOPED_TRACE(type);
        const QByteArray first = offer.data(QString::fromLatin1(type));
        const QByteArray again = offer.data(QString::fromLatin1(type));
        ASSERT_FALSE(first.isEmpty());
        // Equal data pointers show that the second request shares the first request's buffer.
        EXPECT_EQ(again.constData(), first.constData()) << "kept, not made again";
        EXPECT_EQ(QImage::fromData(first).convertToFormat(QImage::Format_RGB32), clipboardImage());
    }
}

// Odd widths pad each BMP row; pictures of other formats are converted first.
TEST_F(PictureCopyTest, OfferedBmpIsTheSnapshotBytesOfAnyPicture) {
    // Width 37 gives 37 x 3 = 111 bytes per row, padded to 112. Width 38 gives 114, padded to 116.
    // The translucent ARGB picture also has to be converted before it is written.
    QImage translucent(37, 11, QImage::Format_ARGB32);
    translucent.fill(QColor(10, 200, 90, 128));
    QImage opaque(38, 5, QImage::Format_RGB32);
    opaque.fill(QColor(250, 1, 128));
    for (const QImage& picture : {translucent, opaque}) {
        // copyToClipboard returns true once it has offered a non-null picture, and the BMP read
        // right after must be that picture's bytes.
        ASSERT_TRUE(copyToClipboard(picture, *QApplication::clipboard()));
        const std::vector<std::uint8_t> expected = snapshotBytes(picture);
        const QByteArray offered =
            QApplication::clipboard()->mimeData()->data(QString::fromLatin1(kBmpMimeType));
        EXPECT_TRUE(
            std::equal(expected.begin(), expected.end(), offered.begin(), offered.end(),
                       [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }))
            << picture.width() << " x " << picture.height();
    }
}

TEST_F(PictureCopyTest, VisibleHandlesAreInTheCopyAndStayShown) {
    // Clicking the second caption near its corner selects it, which makes its resize handles
    // visible.
    QTest::mouseClick(window.controls().caption2, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE(window.controls().handle(captions::HandleId::TopLeft)->isVisible());
    pressCopy();
    EXPECT_TRUE(window.controls().handle(captions::HandleId::TopLeft)->isVisible())
        << "copying does not hide the handles";
    // 左上 sits at (224, 209): inside the frame at (224 - 232 + 8 ...) partly; 中中 at (328, 209).
    const QPoint topMiddle = QPoint(328, 209) - frameRect().topLeft();
    const QImage copied = clipboardImage();
    bool blue = false;
    for (int y = topMiddle.y(); y < topMiddle.y() + 8; ++y) {
        for (int x = topMiddle.x(); x < topMiddle.x() + 8; ++x) {
            const QColor pixel = copied.pixelColor(x, y);
            // A pixel counts as handle blue when blue is above 200 and red and green are both
            // below 60. One such pixel in the 8 x 8 square is enough.
            blue = blue || (pixel.blue() > 200 && pixel.red() < 60 && pixel.green() < 60);
        }
    }
    EXPECT_TRUE(blue);
}

TEST_F(PictureCopyTest, CopyingTwiceReplacesTheFirstPicture) {
    pressCopy();
    const QImage first = clipboardImage();
    window.controls().caption2TextBox->setText(QStringLiteral("第二张"));
    pressCopy();
    const QImage second = clipboardImage();
    EXPECT_NE(first, second);
    EXPECT_EQ(second.size(), QSize(280, 220));
}

// Plain text is put on the clipboard first, so any write by a failed copy would replace it.
TEST_F(PictureCopyTest, AFailedSnapshotKeepsTheClipboardsPreviousContent) {
    QApplication::clipboard()->setText(QStringLiteral("earlier"));
    EXPECT_FALSE(
        copyToClipboard(snapshot(window, QRect(), QSize(280, 220)), *QApplication::clipboard()));
    EXPECT_FALSE(copyToClipboard(QImage(), *QApplication::clipboard()));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("earlier"));
}

TEST_F(PictureCopyTest, SnapshotIsAlwaysTheAskedSize) {
    const QImage image = snapshot(window, frameRect(), QSize(140, 110));
    EXPECT_EQ(image.size(), QSize(140, 110));
    // A ratio of 1.0 means the asked size is in real pixels, whatever scaling the screen has.
    EXPECT_EQ(image.devicePixelRatio(), 1.0);
}

}  // namespace
}  // namespace moxilo::exporting
