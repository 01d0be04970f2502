// Saving and dragging out the finished picture: the name it is offered
// under, the format its path asks for, and the bytes that land in the file.

#include "moxilo/export/picture_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>

#include "moxilo/export/picture_copy.h"
#include "moxilo/export/picture_drag_data.h"

namespace moxilo::exporting {
namespace {

struct StemCase {
    const char* name;
    std::u16string title;
    std::u16string stem;
};

class PictureFileStemTest : public ::testing::TestWithParam<StemCase> {};

TEST_P(PictureFileStemTest, HoldsOnlyWhatAFileNameCan) {
    EXPECT_EQ(pictureFileStem(GetParam().title), GetParam().stem);
}

// The table expects the following. Path separators and Windows-reserved characters become
// underscores. Control, bidirectional, zero-width and separator characters are removed. Blanks,
// dots, dashes and underscores are trimmed where they lead, and blanks, dots and underscores where
// they trail, as the Separators and ReplacedAtTheEnds cases show. The result is cut to
// kMaxPictureStemUnits UTF-16 units. A whole device name in any case gets an underscore appended.
// A stem left empty becomes kDefaultPictureName.
INSTANTIATE_TEST_SUITE_P(
    Titles, PictureFileStemTest,
    ::testing::Values(
        StemCase{"Plain", u"熊猫头 我太难了", u"熊猫头 我太难了"},
        StemCase{"Separators", u"是/否\\对", u"是_否_对"},
        StemCase{"WindowsReserved", u"a:b*c?d\"e<f>g|h", u"a_b_c_d_e_f_g_h"},
        StemCase{"ControlCharacters", std::u16string(u"a\tb\nc") + u'\0' + u"d\x7F", u"abcd"},
        StemCase{"BlanksAndDotsAtTheEnds", u"\u3000 ..hidden. \u3000", u"hidden"},
        StemCase{"ReplacedAtTheEnds", u"<标题>", u"标题"},
        StemCase{"OnlyDots", u"..", std::u16string(kDefaultPictureName)},
        StemCase{"Empty", u"", std::u16string(kDefaultPictureName)},
        StemCase{"OnlyReserved", u"???", std::u16string(kDefaultPictureName)},
        StemCase{"Overlong", std::u16string(200, u'长'),
                 std::u16string(kMaxPictureStemUnits, u'长')},
        // A cut through an emoji's surrogate pair drops the lone half.
        StemCase{"CutBetweenSurrogates",
                 std::u16string(kMaxPictureStemUnits - 1, u'a') + u"\U0001F600",
                 std::u16string(kMaxPictureStemUnits - 1, u'a')},
        StemCase{"CutBeforeATrailingDot",
                 std::u16string(kMaxPictureStemUnits - 1, u'a') + u". tail",
                 std::u16string(kMaxPictureStemUnits - 1, u'a')},
        // Shown as "图exe.png", saved as an executable's name.
        StemCase{"BidiOverride", u"图\u202Egnp.exe", u"图gnp.exe"},
        StemCase{"BidiMarksAndIsolates",
                 u"\u200Ea\u200Fb\u202Ac\u202Bd\u202Ce\u202Df\u2066g\u2067h"
                 u"\u2068i\u2069",
                 u"abcdefghi"},
        StemCase{"ZeroWidthAndByteOrderMark", u"\uFEFF熊\u200B猫\u200C头\u200D图\u2060",
                 u"熊猫头图"},
        StemCase{"LineAndParagraphSeparators", u"上\u2028下\u2029", u"上下"},
        StemCase{"C1Controls", u"a\u0080b\u0085c\u009F", u"abc"},
        // Nothing invisible is left to shield a dot or a dash at the start.
        StemCase{"InvisibleBeforeADot", u"\u200B.hidden", u"hidden"},
        StemCase{"LeadingDashes", u"--help", u"help"},
        StemCase{"DashesAndDotsAtTheStart", u"-.-_ -a-b-", u"a-b-"},
        StemCase{"OnlyDashes", u"---", std::u16string(kDefaultPictureName)},
        StemCase{"DeviceName", u"CON", u"CON_"}, StemCase{"DeviceNameAnyCase", u"nUl", u"nUl_"},
        StemCase{"Printer", u"prn", u"prn_"}, StemCase{"NumberedDeviceNames", u"com1", u"com1_"},
        StemCase{"PrinterPort", u"LPT9", u"LPT9_"},
        StemCase{"DeviceNameAfterTrimming", u" aux. ", u"aux_"},
        StemCase{"DeviceNameWithinATitle", u"CONSOLE", u"CONSOLE"},
        StemCase{"PortZeroIsNoDevice", u"COM0", u"COM0"}),
    [](const auto& param) { return std::string(param.param.name); });

// One save path with the format picked in the dialog, and the path and format pictureFileTarget
// must settle on.
struct TargetCase {
    const char* name;
    const char* path;
    PictureFileFormat chosen;
    const char* expectedPath;
    PictureFileFormat expectedFormat;
};

class PictureFileTargetTest : public ::testing::TestWithParam<TargetCase> {};

// A png, jpg, jpeg or bmp extension in any case decides the format and keeps the path. Any other
// ending gets the chosen format's extension appended, with .jpg for JPEG, so "/p/a.gif" with BMP
// becomes "/p/a.gif.bmp".
TEST_P(PictureFileTargetTest, KnownExtensionsWinElseTheChosenFormatsIsAdded) {
    const PictureFileTarget target =
        pictureFileTarget(QString::fromUtf8(GetParam().path), GetParam().chosen);
    EXPECT_EQ(target.path, QString::fromUtf8(GetParam().expectedPath));
    EXPECT_EQ(target.format, GetParam().expectedFormat);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PictureFileTargetTest,
    ::testing::Values(
        TargetCase{"Png", "/p/a.png", PictureFileFormat::bmp, "/p/a.png", PictureFileFormat::png},
        TargetCase{"JpgUpper", "/p/a.JPG", PictureFileFormat::png, "/p/a.JPG",
                   PictureFileFormat::jpeg},
        TargetCase{"Jpeg", "/p/a.jpeg", PictureFileFormat::png, "/p/a.jpeg",
                   PictureFileFormat::jpeg},
        TargetCase{"Bmp", "/p/a.bmp", PictureFileFormat::png, "/p/a.bmp", PictureFileFormat::bmp},
        TargetCase{"NoExtensionPng", "/p/a", PictureFileFormat::png, "/p/a.png",
                   PictureFileFormat::png},
        TargetCase{"NoExtensionJpeg", "/p/a", PictureFileFormat::jpeg, "/p/a.jpg",
                   PictureFileFormat::jpeg},
        TargetCase{"OtherExtension", "/p/a.gif", PictureFileFormat::bmp, "/p/a.gif.bmp",
                   PictureFileFormat::bmp},
        TargetCase{"OnlyAnExtension", ".png", PictureFileFormat::png, ".png.png",
                   PictureFileFormat::png}),
    [](const auto& param) { return std::string(param.param.name); });

// A picture with detail in every channel, the size of the picture frame.
QImage framePicture() {
    // Red counts x modulo 256, green is y from 0 to 219, and blue is x * y modulo 256. A save that
    // loses, swaps or rounds any channel therefore differs from this picture somewhere.
    QImage picture(280, 220, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            picture.setPixel(x, y, qRgb(x % 256, y, (x * y) % 256));
        }
    }
    return picture;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a missing file fails a byte
    // comparison instead of stopping the test.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SavePictureTest : public ::testing::Test {
protected:
    // QTemporaryDir makes a fresh folder for each test and deletes it with its contents when the
    // fixture is destroyed.
    QTemporaryDir folder;
    const QImage picture = framePicture();
};

TEST_F(SavePictureTest, PngKeepsEveryPixel) {
    const QString path = folder.filePath(QStringLiteral("face.png"));
    // savePicture returns an empty string on success and a message otherwise.
    ASSERT_EQ(savePicture(picture, {path, PictureFileFormat::png}), QString());
    const QImage saved(path, "PNG");
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), picture);
}

TEST_F(SavePictureTest, BmpHoldsTheClipboardsBytes) {
    const QString path = folder.filePath(QStringLiteral("face.bmp"));
    ASSERT_EQ(savePicture(picture, {path, PictureFileFormat::bmp}), QString());
    // The BMP file must match snapshotBytes, the bytes the clipboard offers as BMP, down to the
    // size.
    const std::vector<std::uint8_t> expected = snapshotBytes(picture);
    const QByteArray saved = fileBytes(path);
    ASSERT_EQ(saved.size(), static_cast<qsizetype>(expected.size()));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(),
                           reinterpret_cast<const std::uint8_t*>(saved.constData())));
}

TEST_F(SavePictureTest, JpegIsAJpegOfTheSameSize) {
    const QString path = folder.filePath(QStringLiteral("face.jpg"));
    ASSERT_EQ(savePicture(picture, {path, PictureFileFormat::jpeg}), QString());
    // JPEG is lossy, so only the leading FF D8 FF marker and the decoded size are checked, not the
    // pixels.
    EXPECT_TRUE(fileBytes(path).startsWith("\xFF\xD8\xFF"));
    EXPECT_EQ(QImage(path, "JPEG").size(), picture.size());
}

TEST_F(SavePictureTest, AFileThatCannotBeWrittenSaysWhyAndLeavesNothing) {
    // The folder "missing" does not exist and savePicture must not create it, so the write fails
    // with a message.
    const QString path = folder.filePath(QStringLiteral("missing/face.png"));
    EXPECT_NE(savePicture(picture, {path, PictureFileFormat::png}), QString());
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(SavePictureTest, ANullPictureIsNotWrittenOverAnExistingFile) {
    const QString path = folder.filePath(QStringLiteral("face.png"));
    ASSERT_EQ(savePicture(picture, {path, PictureFileFormat::png}), QString());
    // Saving a null picture must fail before touching the path, so the earlier PNG keeps every
    // pixel.
    EXPECT_NE(savePicture(QImage(), {path, PictureFileFormat::png}), QString());
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_RGB32), picture);
}

TEST_F(SavePictureTest, DragOffersPngBytesAndTheSamePngAsAFile) {
    // pictureDragData writes the PNG as the stem plus ".png" into the given folder and offers both
    // the bytes and that file's URL.
    const auto offered = pictureDragData(picture, folder.path(), u"熊猫");
    ASSERT_NE(offered, nullptr);
    const QByteArray png = offered->data(QString::fromLatin1(kPngMimeType));
    EXPECT_EQ(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32), picture);
    ASSERT_EQ(offered->urls().size(), 1);
    const QUrl url = offered->urls().front();
    ASSERT_TRUE(url.isLocalFile());
    EXPECT_EQ(url.toLocalFile(), folder.filePath(QStringLiteral("熊猫.png")));
    EXPECT_EQ(fileBytes(url.toLocalFile()), png);
}

// The receiver reads the list of formats at the drag's start and the data at
// the drop: the GIF announced is listed first from the start, gives nothing
// until it is there, and then takes the file's place.
TEST_F(SavePictureTest, DragOfAnAnnouncedGifListsItFirstAndHoldsItOnceSet) {
    const auto offered = pictureDragData(picture, folder.path(), u"熊猫");
    ASSERT_NE(offered, nullptr);
    // The URL list is kept from before the announcement to show that announcing alone leaves the
    // PNG file in place.
    const QList<QUrl> pngFile = offered->urls();
    offered->announceGif();
    const QString gifType = QString::fromLatin1(kGifMimeType);
    const QStringList listed = offered->formats();
    EXPECT_EQ(listed.front(), gifType);
    EXPECT_TRUE(listed.contains(QStringLiteral("text/uri-list")));
    EXPECT_TRUE(listed.contains(QString::fromLatin1(kPngMimeType)));
    // Until setGif is called, the announced GIF type gives empty data.
    EXPECT_EQ(offered->data(gifType), QByteArray());
    EXPECT_EQ(offered->urls(), pngFile);

    const QString gifFile = folder.filePath(QStringLiteral("熊猫.gif"));
    // After setGif the format list must equal the one read at announcement, because a receiver has
    // already read it. The data and the URL switch to the GIF.
    offered->setGif("GIF89a...", gifFile);
    EXPECT_EQ(offered->formats(), listed);
    EXPECT_EQ(offered->data(gifType), QByteArray("GIF89a..."));
    EXPECT_EQ(offered->urls(), QList<QUrl>{QUrl::fromLocalFile(gifFile)});
}

TEST_F(SavePictureTest, DragWithoutAWritableFolderOffersTheBytesAlone) {
    // No folder at all must not mean the working folder.
    const QString workingFolder = QDir::currentPath();
    // The working folder is moved to the temporary folder, so a file wrongly written to the
    // working folder would show up in the emptiness check below.
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    // A folder that does not exist and an empty path must both give a drag with PNG bytes and no
    // URL.
    for (const QString& without : {folder.filePath(QStringLiteral("missing")), QString()}) {
        SCOPED_TRACE(without.toStdString());
        const auto offered = pictureDragData(picture, without, u"熊猫");
        ASSERT_NE(offered, nullptr);
        EXPECT_TRUE(offered->hasFormat(QString::fromLatin1(kPngMimeType)));
        EXPECT_FALSE(offered->hasUrls());
    }
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
    QDir::setCurrent(workingFolder);
    // A null picture gives no drag data at all.
    EXPECT_EQ(pictureDragData(QImage(), folder.path(), u"熊猫"), nullptr);
}

}  // namespace
}  // namespace moxilo::exporting
