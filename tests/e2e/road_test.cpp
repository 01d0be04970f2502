// The road of one use, as a user walks it: the real program on a private X
// display against the demo site (on a port the system picks, named to the
// program at run time), real input through the X server, the real clipboard
// read back with xclip, the list read through the accessibility bus.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "catalogue_data.h"
#include "face_picture.h"
#include "gif_bytes.h"
#include "running_site.h"
#include "x_session.h"

namespace moxilo::e2e {
namespace {

using namespace std::chrono_literals;

const QRect kPictureFrame(232, 42, 280, 220);

QString qstring(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QStringList demoTitles(int page) {
    QStringList titles;
    for (const demo_site::DemoFace& face : demo_site::demoFaces()) {
        if (face.page == page) {
            titles << qstring(face.title);
        }
    }
    return titles;
}

// Pixels that differ by more than a little in any channel.
int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return a.width() * a.height() + 1;
    }
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            differing += std::abs(qRed(p) - qRed(q)) > 8 || std::abs(qGreen(p) - qGreen(q)) > 8 ||
                                 std::abs(qBlue(p) - qBlue(q)) > 8
                             ? 1
                             : 0;
        }
    }
    return differing;
}

class RoadTest : public ::testing::Test {
protected:
    RoadTest() { QDir().mkpath(outputDir()); }

    static QString outputDir() { return QStringLiteral(MOXILO_E2E_OUTPUT_DIR "/road"); }

    QString siteRoot() const { return QStringLiteral("http://127.0.0.1:%1").arg(site.port()); }

    // The program as installed, told its site on the command line.
    void startProgram() {
        program =
            std::make_unique<RunningProgram>(session, QStringLiteral(MOXILO_PROGRAM),
                                             QStringList{QStringLiteral("--site"), siteRoot()});
    }

    // Every step leaves its screenshot behind, so a failure can be looked at.
    QImage step(const char* name) {
        const QImage shot = program->shot();
        const QString file = QStringLiteral("%1/%2-%3.png")
                                 .arg(outputDir())
                                 .arg(++steps_, 2, 10, QLatin1Char('0'))
                                 .arg(QString::fromLatin1(name));
        shot.save(file);
        std::cout << "[ step ] " << name << ": " << file.toStdString() << std::endl;
        return shot;
    }

    // What the accessibility bus says, or nullopt while it cannot be read: the
    // bus and the program's place on it come up after the window, and a loaded
    // machine can make one read fail. Reads change nothing, so they are retried.
    std::optional<QString> accessible(const QStringList& arguments) const {
        QProcess reader;
        reader.setProcessEnvironment(session.environment());
        reader.start(QStringLiteral("/usr/bin/python3"),
                     QStringList{QStringLiteral(MOXILO_ACCESSIBLE_TREE)} + arguments);
        if (!reader.waitForFinished(20'000) || reader.exitCode() != 0) {
            lastUnreadable_ = QString::fromUtf8(reader.readAllStandardError()).trimmed();
            return std::nullopt;
        }
        return QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
    }

    // Waits until a read of the bus gives `expected`; on failure the message
    // tells what was read last.
    ::testing::AssertionResult reads(const QStringList& query, const QString& expected) const {
        std::optional<QString> read;
        if (eventually([&] { return (read = accessible(query)) == expected; })) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << query.join(' ').toStdString() << ": expected \"" << expected.toStdString()
               << "\", read "
               << (read ? '"' + read->toStdString() + '"'
                        : "nothing: " + lastUnreadable_.toStdString());
    }

    ::testing::AssertionResult listShows(int page) const {
        return reads({QStringLiteral("rows")}, demoTitles(page).join(QLatin1Char('\n')));
    }

    ::testing::AssertionResult hasState(const char* control, const char* state) const {
        return reads({QStringLiteral("state"), QString::fromUtf8(control)},
                     QString::fromLatin1(state));
    }

    // The centre of an accessible's box, on the screen.
    QPoint centreOf(const QStringList& query) const {
        QStringList box;
        if (!eventually([&] {
                box = accessible(query).value_or(QString()).split(QLatin1Char(' '));
                return box.size() == 4;
            })) {
            ADD_FAILURE() << "no box for " << query.join(' ').toStdString() << ": "
                          << lastUnreadable_.toStdString();
            return {};
        }
        return {box[0].toInt() + box[2].toInt() / 2, box[1].toInt() + box[3].toInt() / 2};
    }

    void clickScreen(QPoint screen) const { program->click(screen - program->origin()); }

    // Types into an edit box one character at a time, reading the box back.
    // xdotool sends characters that have no key by remapping a spare key for a
    // moment; under load one can arrive after the remap is undone and be lost,
    // so a character is sent again (a few times at most) only when the box,
    // read back, still shows the text without it a while after the last send.
    void typeInto(const char* box, const QString& text) const {
        using Clock = std::chrono::steady_clock;
        const QStringList query{QStringLiteral("text"), QString::fromUtf8(box)};
        QString typed;
        for (const QChar character : text) {
            const QString before = typed;
            typed += character;
            program->type(QString(character));
            auto sent = Clock::now();
            int resent = 0;
            std::optional<QString> read;
            const bool arrived = eventually([&] {
                read = accessible(query);
                if (read == typed) {
                    return true;
                }
                if (read == before && resent < 2 && Clock::now() - sent > 2s) {
                    program->type(QString(character));
                    sent = Clock::now();
                    ++resent;
                }
                return false;
            });
            EXPECT_TRUE(arrived) << "typed so far: " << typed.toStdString() << ", the box shows "
                                 << read.value_or(QStringLiteral("<unreadable>")).toStdString();
        }
    }

    // What the clipboard offers as `type` at this moment; empty while it offers none.
    static QByteArray offeredNow(const XSession& session, const QString& type) {
        QProcess xclip;
        xclip.setProcessEnvironment(session.environment());
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                     QStringLiteral("-t"), type, QStringLiteral("-o")});
        xclip.waitForFinished(10'000);
        return xclip.readAllStandardOutput();
    }

    XSession session;
    demo_site::RunningSite site;
    std::unique_ptr<RunningProgram> program;

private:
    int steps_ = 0;
    mutable QString lastUnreadable_;
};

TEST_F(RoadTest, LoadPagePreviewCaptionAndCopy) {
    ASSERT_TRUE(session.ready());
    startProgram();
    ASSERT_TRUE(program->ready());

    {
        SCOPED_TRACE("step: load page 1");
        program->click({376, 24});  // 按钮1
        ASSERT_TRUE(listShows(1));
        ASSERT_TRUE(hasState("按钮2", "enabled"));
        EXPECT_TRUE(hasState("按钮3", "disabled"));
        step("page-1");
    }
    {
        SCOPED_TRACE("step: next page");
        program->click({472, 24});  // 按钮2
        ASSERT_TRUE(listShows(2));
        ASSERT_TRUE(hasState("按钮3", "enabled"));
        step("page-2");
    }
    {
        SCOPED_TRACE("step: previous page");
        program->click({280, 24});  // 按钮3
        ASSERT_TRUE(listShows(1));
        EXPECT_TRUE(hasState("按钮3", "disabled"));
        step("page-1-again");
    }
    const demo_site::DemoFace face = demo_site::demoFaces()[2];
    {
        SCOPED_TRACE("step: click a row and see its face");
        clickScreen(centreOf({QStringLiteral("cell"), qstring(face.title)}));
        const std::string jpeg = demo_site::drawFacePicture(face.id);
        const QImage expected = QImage::fromData(reinterpret_cast<const uchar*>(jpeg.data()),
                                                 static_cast<int>(jpeg.size()))
                                    .convertToFormat(QImage::Format_RGB32);
        EXPECT_TRUE(eventually([&] {
            return differingPixels(program->shot().copy(kPictureFrame), expected) == 0;
        })) << "the face fills the picture box";
        step("face");
    }
    {
        SCOPED_TRACE("step: type both captions");
        program->click({112 + 92, 269 + 12});  // 编辑框1
        typeInto("编辑框1", QStringLiteral("好"));
        program->click({112 + 92, 306 + 12});  // 编辑框2
        typeInto("编辑框2", QStringLiteral("你好呀"));
        EXPECT_TRUE(
            reads({QStringLiteral("text"), QStringLiteral("编辑框1")}, QStringLiteral("好")));
        step("captions");
    }
    {
        SCOPED_TRACE("step: pick red for caption 2 and tick bold");
        program->click({21 + 40, 305 + 12});  // 颜色选择器2 drops its list down
        program->key(QStringLiteral("Down Down Down Return"));  // 黑色, 白色, 红色
        program->click({400 + 8, 313 + 8});                     // 选择框1
        const auto drawnInRed = [](const QImage& shot) {
            for (int y = 217; y < 241; ++y) {
                for (int x = 232; x < 300; ++x) {
                    const QRgb p = shot.pixel(x, y);
                    if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60) {
                        return true;
                    }
                }
            }
            return false;
        };
        EXPECT_TRUE(eventually([&] { return drawnInRed(program->shot()); }))
            << "caption 2 drawn in red";
        step("red-bold");
    }
    {
        SCOPED_TRACE("step: drag caption 2, then its bottom-right handle, then nudge");
        program->drag({240, 229}, {260, 200});
        program->drag({232 + 20 + 200 + 4, 217 - 29 + 24 + 4},
                      {232 + 20 + 200 + 14, 217 - 29 + 24 + 14});
        program->key(QStringLiteral("Left"));
        program->key(QStringLiteral("shift+Down"));
        step("moved");
    }
    {
        SCOPED_TRACE("step: copy and paste back");
        program->click({376 + 32, 276 + 16});  // 按钮4
        QString targets;
        EXPECT_TRUE(eventually([&] {
            targets = QString::fromLatin1(offeredNow(session, QStringLiteral("TARGETS")));
            return targets.contains(QStringLiteral("image/png"));
        })) << targets.toStdString();
        EXPECT_TRUE(targets.contains(QStringLiteral("image/bmp"))) << targets.toStdString();
        for (const char* type : {"image/png", "image/bmp"}) {
            const QImage pasted = clipboardImage(session, type);
            EXPECT_EQ(pasted.size(), QSize(280, 220)) << type;
            // The screen catches up with the last moves a little after the copy.
            EXPECT_TRUE(eventually([&] {
                return differingPixels(program->shot().copy(kPictureFrame), pasted) == 0;
            })) << type
                << " equals the frame on the screen";
        }
        step("copied");
    }
}

// The user's own pictures: pasted from another program's clipboard, opened
// through the dialog, and the finished picture saved through the dialog.
class OwnPictureRoadTest : public RoadTest {
protected:
    // A picture the size of the box, so it is shown unscaled: a coloured
    // field with a dark block in its top-left quarter, which shows its place.
    static QImage boxSizedPicture(QRgb field) {
        QImage picture(280, 220, QImage::Format_RGB32);
        picture.fill(field);
        for (int y = 0; y < 110; ++y) {
            for (int x = 0; x < 140; ++x) {
                picture.setPixel(x, y, qRgb(10, 10, 10));
            }
        }
        return picture;
    }

    // Waits for a dialog of the program by its title, then ends it by typing a
    // path and Return (again while the path's completion list takes Return).
    void answerDialog(const QString& title, const QString& path) const {
        const QByteArray found =
            runCommand(QStringLiteral("xdotool"),
                       {QStringLiteral("search"), QStringLiteral("--sync"),
                        QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title},
                       session.environment(), 10s);
        const QString dialog = QString::fromLatin1(found.split('\n').value(0).trimmed());
        ASSERT_FALSE(dialog.isEmpty()) << title.toStdString();
        QThread::msleep(500);
        program->key(QStringLiteral("ctrl+a"));
        program->type(path);
        bool closed = false;
        for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
            program->key(QStringLiteral("Return"));
            closed = eventually(
                [&] {
                    QProcess search;
                    search.setProcessEnvironment(session.environment());
                    search.start(QStringLiteral("xdotool"),
                                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                  QStringLiteral("--name"), title});
                    search.waitForFinished(5000);
                    return search.readAllStandardOutput().trimmed().isEmpty();
                },
                2s);
        }
        EXPECT_TRUE(closed) << title.toStdString();
    }

    // Types "ok" into the second caption and saves through the dialog to `path`.
    void captionAndSave(const QString& path) {
        program->click({112 + 92, 306 + 12});  // 编辑框2
        typeInto("编辑框2", QStringLiteral("ok"));
        program->click({8, 300});
        program->key(QStringLiteral("ctrl+s"));
        answerDialog(QStringLiteral("保存图片"), path);
    }

    QTemporaryDir folder;
};

TEST_F(OwnPictureRoadTest, PasteOpenAndSave) {
    ASSERT_TRUE(session.ready());
    startProgram();
    ASSERT_TRUE(program->ready());
    program->click({8, 300});  // the window's own background: no control has the focus
    {
        SCOPED_TRACE("step: paste a picture another program copied");
        const QString file = folder.filePath(QStringLiteral("copied.png"));
        const QImage copied = boxSizedPicture(qRgb(200, 40, 90));
        ASSERT_TRUE(copied.save(file));
        runCommand(QStringLiteral("xclip"),
                   {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                    QStringLiteral("image/png"), QStringLiteral("-i"), file},
                   session.environment());
        program->key(QStringLiteral("ctrl+v"));
        EXPECT_TRUE(eventually([&] {
            return differingPixels(program->shot().copy(kPictureFrame), copied) == 0;
        })) << "the pasted picture fills the picture box";
        step("pasted");
    }
    {
        SCOPED_TRACE("step: open a picture through the dialog");
        const QString file = folder.filePath(QStringLiteral("opened.bmp"));
        const QImage opened = boxSizedPicture(qRgb(20, 160, 220));
        ASSERT_TRUE(opened.save(file, "BMP"));
        program->key(QStringLiteral("ctrl+o"));
        answerDialog(QStringLiteral("打开图片"), file);
        EXPECT_TRUE(eventually([&] {
            return differingPixels(program->shot().copy(kPictureFrame), opened) == 0;
        })) << "the opened picture fills the picture box";
        step("opened");
    }
    {
        SCOPED_TRACE("step: caption it, save it, and compare with the copy");
        const QString saved = folder.filePath(QStringLiteral("saved.png"));
        captionAndSave(saved);
        ASSERT_TRUE(eventually([&] { return QFile::exists(saved); }));
        program->key(QStringLiteral("ctrl+c"));
        QImage pasted;
        EXPECT_TRUE(eventually([&] {
            pasted = clipboardImage(session, "image/png");
            return pasted.size() == QSize(280, 220);
        }));
        EXPECT_EQ(QImage(saved, "PNG").convertToFormat(QImage::Format_RGB32), pasted)
            << "the saved file has the copy's pixels";
        step("saved");
    }
}

// "Open with" from a file manager runs the program with the picture's path.
TEST_F(OwnPictureRoadTest, APictureNamedOnTheCommandLineOpensAtStart) {
    ASSERT_TRUE(session.ready());
    const QString first = folder.filePath(QStringLiteral("第一.png"));
    const QImage opened = boxSizedPicture(qRgb(240, 200, 30));
    ASSERT_TRUE(opened.save(first));
    const QString second = folder.filePath(QStringLiteral("second.png"));
    ASSERT_TRUE(boxSizedPicture(qRgb(30, 30, 200)).save(second));
    program = std::make_unique<RunningProgram>(
        session, QStringLiteral(MOXILO_PROGRAM),
        QStringList{QStringLiteral("--site"), siteRoot(), first, second});
    ASSERT_TRUE(program->ready());
    EXPECT_TRUE(eventually([&] {
        return differingPixels(program->shot().copy(kPictureFrame), opened) == 0;
    })) << "the first picture named fills the picture box";
    step("opened-at-start");
    QByteArray errors;
    EXPECT_TRUE(eventually([&] {
        errors += program->errors();
        return errors.contains("opened only the first picture named; 1 more left out");
    })) << errors.toStdString();
}

// A face copied is kept: after the program is closed and started again, one
// character of its caption finds it in "我的表情", and Enter copies it again,
// the same PNG byte for byte.
TEST_F(OwnPictureRoadTest, ACopiedFaceIsFoundAfterARestartAndCopiedAgainByteForByte) {
    ASSERT_TRUE(session.ready());
    const QString picture = folder.filePath(QStringLiteral("kept.png"));
    const QImage opened = boxSizedPicture(qRgb(90, 200, 120));
    ASSERT_TRUE(opened.save(picture));
    const auto copyAndRead = [&] {
        runCommand(QStringLiteral("xclip"),
                   {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i"),
                    QStringLiteral("/dev/null")},
                   session.environment());
        program->click({8, 300});  // the window's own background: no control has the focus
        program->key(QStringLiteral("ctrl+c"));
        QByteArray png;
        EXPECT_TRUE(eventually([&] {
            png = offeredNow(session, QStringLiteral("image/png"));
            return !png.isEmpty();
        }));
        return png;
    };
    QByteArray firstCopy;
    {
        SCOPED_TRACE("step: caption a picture, copy it, then copy another face");
        program = std::make_unique<RunningProgram>(
            session, QStringLiteral(MOXILO_PROGRAM),
            QStringList{QStringLiteral("--site"), siteRoot(), picture});
        ASSERT_TRUE(program->ready());
        ASSERT_TRUE(eventually(
            [&] { return differingPixels(program->shot().copy(kPictureFrame), opened) == 0; }));
        program->click({112 + 92, 306 + 12});  // 编辑框2
        typeInto("编辑框2", QStringLiteral("好囧"));
        firstCopy = copyAndRead();
        ASSERT_FALSE(firstCopy.isEmpty());
        // The newest face, which Enter would send if the search found nothing.
        program->click({112 + 92, 306 + 12});
        program->key(QStringLiteral("ctrl+a BackSpace"));
        typeInto("编辑框2", QStringLiteral("ok"));
        const QByteArray second = copyAndRead();
        EXPECT_NE(second, firstCopy);
        step("copied");
        QThread::msleep(1000);  // the faces are written on a worker
        ASSERT_EQ(program->close(30s), 0);
    }
    {
        SCOPED_TRACE("step: start again, find the face by one character, send it again");
        runCommand(QStringLiteral("xclip"),
                   {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i"),
                    QStringLiteral("/dev/null")},
                   session.environment());
        startProgram();
        ASSERT_TRUE(program->ready());
        program->click({8, 300});
        program->key(QStringLiteral("ctrl+e"));
        clickScreen(centreOf({QStringLiteral("extents"), QStringLiteral("搜索框")}));
        typeInto("搜索框", QStringLiteral("囧"));
        QThread::msleep(500);  // the search runs on a worker
        program->key(QStringLiteral("Return"));
        QByteArray sent;
        EXPECT_TRUE(eventually([&] {
            sent = offeredNow(session, QStringLiteral("image/png"));
            return sent == firstCopy;
        })) << "the clipboard offers "
            << sent.size() << " bytes, the first copy was " << firstCopy.size();
        step("sent-again");
    }
}

// The frames of a GIF as Qt's reader gives them, with their delays.
struct ReadFrames {
    std::vector<QImage> frames;
    std::vector<int> delaysMs;
};

ReadFrames readGif(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "gif");
    ReadFrames read;
    QImage frame;
    while (read.frames.size() < 10 && reader.read(&frame)) {
        read.frames.push_back(frame.convertToFormat(QImage::Format_RGB32));
        read.delaysMs.push_back(reader.nextImageDelay());
    }
    return read;
}

// Pixels of `frame` far from `field`: the caption's.
int pixelsAwayFrom(const QImage& frame, QRgb field) {
    int away = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb pixel = frame.pixel(x, y);
            away += std::abs(qRed(pixel) - qRed(field)) + std::abs(qGreen(pixel) - qGreen(field)) +
                                std::abs(qBlue(pixel) - qBlue(field)) >
                            90
                        ? 1
                        : 0;
        }
    }
    return away;
}

TEST_F(OwnPictureRoadTest, AMovingPictureOpenedCaptionedSavedAndCopiedAsAGif) {
    ASSERT_TRUE(session.ready());
    startProgram();
    ASSERT_TRUE(program->ready());
    program->click({8, 300});
    const std::vector<QRgb> fields{qRgb(220, 30, 30), qRgb(30, 200, 60), qRgb(40, 60, 220)};
    const std::vector<int> delaysHundredths{40, 60, 80};
    {
        SCOPED_TRACE("step: open a moving GIF through the dialog");
        animation::testing::GifBytes gif;
        gif.screen(280, 220, fields).loop(0);
        for (std::size_t i = 0; i < fields.size(); ++i) {
            gif.control(1, delaysHundredths[i])
                .image({0,
                        0,
                        280,
                        220,
                        std::vector<std::uint8_t>(280 * 220, static_cast<std::uint8_t>(i)),
                        false,
                        {}});
        }
        const QString file = folder.filePath(QStringLiteral("moving.gif"));
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write(gif.trailer().bytes());
        written.close();
        program->key(QStringLiteral("ctrl+o"));
        answerDialog(QStringLiteral("打开图片"), file);
        for (const QRgb field : fields) {
            EXPECT_TRUE(eventually([&] {
                return program->shot().copy(kPictureFrame).pixel(270, 10) == field;
            })) << "each frame takes its turn on the screen";
        }
        step("opened");
    }
    QByteArray saved;
    {
        SCOPED_TRACE("step: caption it and save it as GIF through the dialog");
        const QString path = folder.filePath(QStringLiteral("saved.gif"));
        captionAndSave(path);
        ASSERT_TRUE(eventually([&] { return QFile::exists(path); }));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        saved = file.readAll();
        const ReadFrames read = readGif(saved);
        ASSERT_EQ(read.frames.size(), fields.size());
        for (std::size_t i = 0; i < fields.size(); ++i) {
            EXPECT_EQ(read.frames[i].size(), QSize(280, 220));
            EXPECT_EQ(read.delaysMs[i], delaysHundredths[i] * 10);
            EXPECT_GT(pixelsAwayFrom(read.frames[i], fields[i]), 20) << "the caption, frame " << i;
            EXPECT_EQ(read.frames[i].pixel(270, 10), fields[i]) << "frame " << i;
        }
        step("saved");
    }
    {
        SCOPED_TRACE("step: copy, and paste the GIF with xclip");
        program->key(QStringLiteral("ctrl+c"));
        QByteArray pasted;
        EXPECT_TRUE(eventually([&] {
            pasted = offeredNow(session, QStringLiteral("image/gif"));
            return !pasted.isEmpty();
        }));
        EXPECT_EQ(pasted, saved) << "the same animation";
    }
}

TEST_F(RoadTest, SettingsFileNamesTheSite) {
    ASSERT_TRUE(session.ready());
    const QString folder = session.configurationHome() + QStringLiteral("/moxilo");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile settings(folder + QStringLiteral("/moxilo.conf"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(QStringLiteral("site=%1\n").arg(siteRoot()).toUtf8());
    settings.close();
    // No --site: the built-in site is not this one, so only the file leads here.
    program = std::make_unique<RunningProgram>(session, QStringLiteral(MOXILO_PROGRAM));
    ASSERT_TRUE(program->ready());
    program->click({8, 300});
    program->key(QStringLiteral("F5"));  // presses 按钮1
    EXPECT_TRUE(listShows(1));
    step("settings-site");
}

}  // namespace
}  // namespace moxilo::e2e
