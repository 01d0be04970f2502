// The library of faces wired into the whole window, with real widgets over a
// real library in a temporary folder: what is copied, saved or dragged out is
// kept with its captions and source as they were when it started to leave,
// keep=false keeps nothing, Ctrl+E and both menus open "我的表情", a face sent
// again puts the first copy's very bytes on the clipboard, and 编辑 brings a
// face back as one step.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "catalogue_data.h"
#include "editing/caption_looks.h"
#include "face_picture.h"
#include "gif_bytes.h"
#include "moxilo/app/background_tasks.h"
#include "moxilo/export/picture_copy.h"
#include "moxilo/export/picture_file.h"
#include "moxilo/gui_test/wait.h"
#include "moxilo/my_faces/store.h"
#include "moxilo/test_pictures/encoded_picture.h"
#include "my_faces/face_library.h"
#include "my_faces/face_sender.h"
#include "my_faces/my_faces_window.h"
#include "picture_io/picture_drag.h"
#include "picture_io/picture_intake.h"
#include "picture_io/picture_output.h"
#include "picture_io/picture_player.h"
#include "running_site.h"
#include "start/program_wiring.h"
#include "widgets/transparent_label.h"
#include "window/main_window.h"
#include "window/window_actions.h"

namespace moxilo::app {
namespace {

using gui_test::waitUntil;

// Opaque ARGB values: kRed is the same as qRgb(200, 0, 0). Their alpha is FF, so neither can equal
// the 0 that shownColour() gives for no picture.
constexpr QRgb kRed = 0xFFC80000;
constexpr QRgb kGreen = 0xFF00A000;

// A 40 by 30 picture of one colour encoded as PNG; a test compares the bytes the library kept with
// a fresh call.
QByteArray pngOf(QRgb colour) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(colour);
    return test_pictures::encodedPicture(picture, "PNG");
}

// Gives back an empty array when the file cannot be opened, so a missing file only fails the
// comparison.
QByteArray readAll(const std::filesystem::path& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The clipboard's bytes of one MIME type, or empty when the clipboard holds nothing, so waitUntil
// can poll it until data arrives.
QByteArray offered(const char* type) {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data == nullptr ? QByteArray() : data->data(QString::fromLatin1(type));
}

// The main window wired as the program wires it, its library in a temporary folder.
class WiredWindow {
public:
    // EXPECT rather than ASSERT, as a constructor cannot return early. The program is wired with
    // this site and a library folder in the temporary folder, keeping faces only when `keep` is
    // true.
    explicit WiredWindow(bool keep, const std::string& site = "http://127.0.0.1:1") {
        EXPECT_TRUE(folder.isValid());
        wireProgram(window, catalogue::Site(site), tasks, {libraryFolder(), keep});
    }

    // Only a path: kept() opens the store there the same way a second program would.
    [[nodiscard]] std::filesystem::path libraryFolder() const {
        return std::filesystem::path(folder.path().toStdString()) / "faces";
    }
    [[nodiscard]] const MainWindowControls& controls() const { return window.controls(); }
    // These look the program's parts up among the main window's children; myFaces() is null until
    // "我的表情" is first asked for.
    [[nodiscard]] FaceLibrary& library() const { return *window.findChild<FaceLibrary*>(); }
    [[nodiscard]] PictureOutput& output() const { return *window.findChild<PictureOutput*>(); }
    [[nodiscard]] QUndoStack& steps() const { return *window.findChild<QUndoStack*>(); }
    [[nodiscard]] MyFacesWindow* myFaces() const { return window.findChild<MyFacesWindow*>(); }
    // The top-left pixel of the shown picture, or 0 when there is none.
    [[nodiscard]] QRgb shownColour() const {
        const QImage& shown = controls().pictureBox->picture();
        return shown.isNull() ? 0 : shown.pixel(0, 0);
    }

    // Shown and painted, so the library opens.
    void show() {
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Waits for the library to open, since faces left before then are not recorded.
        EXPECT_TRUE(waitUntil([this] { return library().isOpen(); }));
    }

    // Writes the bytes to `name` in the temporary folder and opens that file as a user would. The
    // name matters, since the kept origin is the file's name without its extension: 源图.png gives
    // 源图.
    void open(const QByteArray& bytes, const QString& name) {
        const QString path = folder.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        auto* intake = window.findChild<PictureIntake*>();
        QSignalSpy shown(intake, &PictureIntake::pictureShown);
        intake->openFile(path);
        ASSERT_TRUE(waitUntil([&] { return !shown.isEmpty(); }));
    }

    // What a second program on the same library finds.
    [[nodiscard]] my_faces::Found kept(const std::string& text = {}) const {
        // Opens the store again on its own; an empty Found comes back when it cannot be opened,
        // for example before the library has made its folder.
        my_faces::Opened opened = my_faces::Store::open(libraryFolder());
        if (!opened.store) {
            return {};
        }
        return opened.store->search({.text = text});
    }
    [[nodiscard]] bool keptFaces(std::size_t count) const {
        // Polls for exactly `count` faces, so a second face kept by mistake fails the wait for
        // one.
        return waitUntil([&] { return kept().faces.size() == count; });
    }

    // Opens "我的表情" with Ctrl+E and finds the one face whose words hold `word`.
    MyFacesWindow& findFace(const QString& word) {
        window.activateWindow();
        window.setFocus();
        // Ctrl+E goes to the main window, which needs the focus for the shortcut to reach it.
        QTest::keyClick(&window, Qt::Key_E, Qt::ControlModifier);
        MyFacesWindow* faces = myFaces();
        EXPECT_NE(faces, nullptr);
        EXPECT_TRUE(waitUntil([&] { return faces->isVisible(); }));
        auto* search = faces->findChild<QLineEdit*>(QStringLiteral("searchBox"));
        // Set all at once instead of typed; the wait below for a single row makes `word` pick out
        // one face.
        search->setText(word);
        auto* list = faces->findChild<QListView*>(QStringLiteral("faceList"));
        EXPECT_TRUE(waitUntil([&] { return list->model()->rowCount() == 1; }));
        return *faces;
    }

    // Finds the face by `word` and asks 编辑 for it.
    void editFace(const QString& word) {
        MyFacesWindow& faces = findFace(word);
        auto* list = faces.findChild<QListView*>(QStringLiteral("faceList"));
        // The only row left by findFace is made current, so editing has a face to ask for.
        list->setCurrentIndex(list->model()->index(0, 0));
        faces.findChild<QPushButton*>(QStringLiteral("editButton"))->click();
    }

    // Declared in this order, so the folder and the tasks outlive the window that uses them: the
    // window is destroyed first.
    QTemporaryDir folder;
    BackgroundTasks tasks;
    MainWindow window;
};

struct LeavingCase {
    // The name shows in the test's name and in failure messages; `leave` makes the picture leave
    // the window one way.
    std::string name;
    std::function<void(WiredWindow&)> leave;
};

// Lets googletest print a case by its name and not as raw bytes.
void PrintTo(const LeavingCase& leaving, std::ostream* out) {
    *out << leaving.name;
}

// Shared by both suites as the copy case.
void clickCopy(WiredWindow& wired) {
    wired.controls().copyButton->click();
}

class FaceLeavingTest : public ::testing::TestWithParam<LeavingCase> {};

TEST_P(FaceLeavingTest, IsKeptWithItsCaptionsSourceAndName) {
    WiredWindow wired(true);
    wired.show();
    // The source is red, so the kept source file can be compared byte for byte with what was
    // opened.
    const QByteArray source = pngOf(kRed);
    wired.open(source, QStringLiteral("源图.png"));
    wired.controls().caption1TextBox->setText(QStringLiteral("好囧"));
    wired.controls().caption1ColourPicker->choose(QColor(0, 0, 255));
    wired.controls().boldCheckBox->setChecked(true);
    wired.controls().caption2TextBox->setText(QStringLiteral("ok"));

    // The picture leaves by this case's way; everything set above has to be kept with it.
    GetParam().leave(wired);
    ASSERT_TRUE(wired.keptFaces(1));
    const my_faces::Face face = wired.kept().faces.front();
    EXPECT_FALSE(face.moving);
    // The kept source holds the very bytes opened, and the origin is the file's name without
    // ".png".
    EXPECT_EQ(readAll(face.source), source);
    EXPECT_EQ(face.origin, my_faces::Origin(my_faces::FileOrigin{"源图"}));
    const my_faces::CaptionState& first = face.captions.at(0);
    EXPECT_EQ(first.text, "好囧");
    EXPECT_EQ(first.argb, QColor(0, 0, 255).rgba());
    EXPECT_TRUE(first.bold);
    // The caption's place is its label's width at the time it left.
    EXPECT_EQ(first.place.width, wired.controls().caption1->width());
    EXPECT_EQ(face.captions.at(1).text, "ok");
    // The finished picture as the window shows it, and found by one character.
    EXPECT_EQ(QImage::fromData(readAll(face.finished)).convertToFormat(QImage::Format_RGB32),
              wired.output().finishedPicture());
    EXPECT_FALSE(QImage::fromData(readAll(face.thumbnail)).isNull());
    // One character of the caption, 囧, is enough to find the face.
    EXPECT_EQ(wired.kept("囧").faces.size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FaceLeavingTest,
    ::testing::Values(LeavingCase{"copy_button", clickCopy},
                      LeavingCase{"copy_key",
                                  [](WiredWindow& wired) {
                                      // Ctrl+C only reaches the window's copy shortcut while the
                                      // window has the focus.
                                      wired.window.setFocus();
                                      QTest::keyClick(&wired.window, Qt::Key_C,
                                                      Qt::ControlModifier);
                                  }},
                      LeavingCase{"save",
                                  [](WiredWindow& wired) {
                                      // Saving as a PNG file counts as leaving too.
                                      EXPECT_TRUE(wired.output().saveTo(
                                          wired.folder.filePath(QStringLiteral("saved")),
                                          exporting::PictureFileFormat::png));
                                  }}),
    [](const ::testing::TestParamInfo<LeavingCase>& param) { return param.param.name; });

TEST(FaceKeepingTest, KeepFalseKeepsNothing) {
    WiredWindow wired(false);
    wired.show();
    wired.open(pngOf(kRed), QStringLiteral("a.png"));
    wired.controls().caption1TextBox->setText(QStringLiteral("不要记"));
    wired.controls().copyButton->click();
    ASSERT_TRUE(wired.output().saveTo(wired.folder.filePath(QStringLiteral("saved")),
                                      exporting::PictureFileFormat::png));
    QTest::qWait(300);  // what a write would take, many times over
    // Neither the copy nor the save kept a face.
    EXPECT_TRUE(wired.kept().faces.empty());
    // No text on the progress bar, so nothing reported a failure either; the format is printed
    // when it does.
    EXPECT_FALSE(wired.controls().progressBar->isTextVisible())
        << wired.controls().progressBar->format().toStdString();
}

TEST(FaceKeepingTest, AMovingFaceIsKeptAsItsGif) {
    WiredWindow wired(true);
    wired.show();
    wired.open(animation::testing::movingGif({2, 2, 2}, 0), QStringLiteral("动.gif"));
    ASSERT_TRUE(waitUntil([&] { return wired.window.findChild<PicturePlayer*>()->moving(); }));
    wired.controls().caption2TextBox->setText(QStringLiteral("动起来"));
    wired.controls().copyButton->click();
    // The GIF is written on a worker, so the test waits until it is on the clipboard before
    // comparing.
    ASSERT_TRUE(waitUntil([] { return !offered(exporting::kGifMimeType).isEmpty(); }));
    const QByteArray gif = offered(exporting::kGifMimeType);
    ASSERT_TRUE(wired.keptFaces(1));
    const my_faces::Face face = wired.kept().faces.front();
    EXPECT_TRUE(face.moving);
    // The kept finished picture is the very GIF put on the clipboard.
    EXPECT_EQ(readAll(face.finished), gif);

    SCOPED_TRACE("sent again: the same GIF, and a file of it");
    // A green PNG replaces the clipboard, so finding the GIF again proves the sender put it back.
    exporting::copyToClipboard(QImage::fromData(pngOf(kGreen)), *QApplication::clipboard());
    wired.window.findChild<FaceSender*>()->send(face);
    ASSERT_TRUE(waitUntil([&] { return offered(exporting::kGifMimeType) == gif; }));
    // Sending also offers a single file, holding the same GIF, along with a PNG.
    const QList<QUrl> files = QApplication::clipboard()->mimeData()->urls();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(readAll(files.front().toLocalFile().toStdString()), gif);
    EXPECT_FALSE(offered(exporting::kPngMimeType).isEmpty());
}

class MovingFaceLeavingTest : public ::testing::TestWithParam<LeavingCase> {};

TEST_P(MovingFaceLeavingTest, IsKeptWithTheCaptionsAndSourceOfTheClick) {
    WiredWindow wired(true);
    wired.show();
    const QByteArray source = animation::testing::movingGif({2, 2, 2}, 0);
    wired.open(source, QStringLiteral("动.gif"));
    ASSERT_TRUE(waitUntil([&] { return wired.window.findChild<PicturePlayer*>()->moving(); }));
    wired.controls().caption1TextBox->setText(QStringLiteral("点的时候"));
    wired.controls().caption2TextBox->setText(QStringLiteral("下面"));
    // The colour at the time of the click, compared later with what was kept.
    const QColor clicked = wired.controls().caption1ColourPicker->colour();

    GetParam().leave(wired);
    // The GIF is written on a worker: these come before it is done.
    wired.controls().caption1TextBox->setText(QStringLiteral("后来改的"));
    wired.controls().caption1ColourPicker->choose(QColor(0, 200, 0));
    wired.controls().caption2TextBox->clear();
    ASSERT_TRUE(wired.keptFaces(1));
    const my_faces::Face face = wired.kept().faces.front();
    EXPECT_TRUE(face.moving);
    // The captions, colour and source are those of the moment of leaving, not the later edits.
    EXPECT_EQ(face.captions.at(0).text, "点的时候");
    EXPECT_EQ(face.captions.at(0).argb, clicked.rgba());
    EXPECT_EQ(face.captions.at(1).text, "下面");
    EXPECT_EQ(readAll(face.source), source);
    EXPECT_EQ(face.origin, my_faces::Origin(my_faces::FileOrigin{"动"}));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MovingFaceLeavingTest,
    ::testing::Values(LeavingCase{"copy", clickCopy},
                      LeavingCase{"save_gif",
                                  [](WiredWindow& wired) {
                                      // Saving as a GIF file, the other way a moving picture
                                      // leaves.
                                      wired.output().saveGifTo(
                                          wired.folder.filePath(QStringLiteral("saved.gif")));
                                  }}),
    [](const ::testing::TestParamInfo<LeavingCase>& param) { return param.param.name; });

// A chat box of the test's own: takes a face dropped on it, its GIF once that
// has arrived when one is announced, as a chat program would.
class DropTarget : public QWidget {
public:
    // `takes` decides whether a drag entering here is accepted; refused, nothing is dropped and
    // drop() gives back IgnoreAction.
    explicit DropTarget(bool takes) : takes_(takes) { setAcceptDrops(true); }

    // Drops `drag` here as the platform would (the offscreen one has no drag).
    Qt::DropAction drop(QDrag& drag) {
        const QMimeData& offered = *drag.mimeData();
        // A GIF that is announced but still empty is waited for first; if it never comes the drop
        // is ignored, as a chat program would give up.
        if (offered.hasFormat(exporting::kGifMimeType) &&
            !waitUntil([&] { return !offered.data(exporting::kGifMimeType).isEmpty(); })) {
            return Qt::IgnoreAction;
        }
        const QPoint at = rect().center();
        // Enter and drop are sent at the centre, with a copy proposed, as the platform would
        // deliver them.
        QDragEnterEvent enter(at, Qt::CopyAction, &offered, Qt::LeftButton, {});
        QApplication::sendEvent(this, &enter);
        if (!enter.isAccepted()) {
            return Qt::IgnoreAction;
        }
        QDropEvent dropped(at, Qt::CopyAction, &offered, Qt::LeftButton, {});
        QApplication::sendEvent(this, &dropped);
        // IgnoreAction unless the drop was accepted.
        return dropped.isAccepted() ? dropped.dropAction() : Qt::IgnoreAction;
    }

    // The GIF bytes the drop received; empty for a still picture, which offers no GIF.
    QByteArray takenGif;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        if (takes_) {
            event->acceptProposedAction();
        } else {
            event->ignore();
        }
    }
    void dropEvent(QDropEvent* event) override {
        // Reads the GIF at drop time, so a moving face's kept GIF can be compared with what was
        // taken.
        takenGif = event->mimeData()->data(exporting::kGifMimeType);
        event->acceptProposedAction();
    }

private:
    bool takes_;
};

struct DragCase {
    // `moving` opens a GIF instead of a PNG; `dropTaken` makes the target accept or refuse the
    // drag.
    std::string name;
    bool moving;
    bool dropTaken;
};

void PrintTo(const DragCase& dragged, std::ostream* out) {
    *out << dragged.name;
}

class DraggedFaceTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(DraggedFaceTest, IsKeptWhenTheDropTakesIt) {
    const DragCase& dragged = GetParam();
    WiredWindow wired(true);
    wired.show();
    if (dragged.moving) {
        wired.open(animation::testing::movingGif({2, 2, 2}, 0), QStringLiteral("动.gif"));
        ASSERT_TRUE(waitUntil([&] { return wired.window.findChild<PicturePlayer*>()->moving(); }));
    } else {
        wired.open(pngOf(kRed), QStringLiteral("红.png"));
    }
    wired.controls().caption1TextBox->setText(QStringLiteral("拖出去"));
    DropTarget chat(dragged.dropTaken);
    int drags = 0;
    // Runs the drag through the test's target instead of the platform, counting each drag started.
    wired.window.findChild<PictureDrag*>()->setDragRun([&](QDrag& drag) {
        ++drags;
        return chat.drop(drag);
    });

    // Real pointer input on the picture, past the drag distance.
    QWindow* handle = wired.window.windowHandle();
    const QPoint from = wired.controls().pictureFrame->geometry().topLeft() + QPoint(20, 20);
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, from + QPoint(40, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(40, 0));
    // The press, move and release must start exactly one drag.
    ASSERT_EQ(drags, 1);

    // A refused drop keeps nothing, even after time for a write has passed.
    if (!dragged.dropTaken) {
        QTest::qWait(300);  // what a write would take, many times over
        EXPECT_TRUE(wired.kept().faces.empty());
        return;
    }
    ASSERT_TRUE(wired.keptFaces(1));
    const my_faces::Face face = wired.kept().faces.front();
    EXPECT_EQ(face.captions.at(0).text, "拖出去");
    EXPECT_EQ(face.moving, dragged.moving);
    if (dragged.moving) {
        // A moving face keeps the GIF the target received; a still one keeps the finished picture
        // as the window shows it.
        EXPECT_EQ(readAll(face.finished), chat.takenGif);
    } else {
        EXPECT_EQ(QImage::fromData(readAll(face.finished)).convertToFormat(QImage::Format_RGB32),
                  wired.output().finishedPicture());
    }
    EXPECT_EQ(wired.kept("拖").faces.size(), 1U);
}

// Still pictures are both taken and refused; a moving picture is only taken.
INSTANTIATE_TEST_SUITE_P(Drops, DraggedFaceTest,
                         ::testing::Values(DragCase{"still_taken", false, true},
                                           DragCase{"still_refused", false, false},
                                           DragCase{"moving_taken", true, true}),
                         [](const ::testing::TestParamInfo<DragCase>& param) {
                             return param.param.name;
                         });

// "我的表情" open, the library holding one captioned face copied from a red picture.
class KeptFaceTest : public ::testing::Test {
protected:
    // Copying runs before anything else touches the clipboard, so firstPng and firstBmp hold the
    // bytes of that first copy.
    KeptFaceTest() : wired(true) {
        wired.show();
        wired.open(pngOf(kRed), QStringLiteral("red.png"));
        wired.controls().caption1TextBox->setText(QStringLiteral("好囧"));
        wired.controls().caption1ColourPicker->choose(QColor(0, 0, 255));
        // The click turns bold on; EditBringsTheFaceBackAsOneStep relies on the second click
        // turning it off.
        wired.controls().boldCheckBox->click();
        wired.controls().copyButton->click();
        firstPng = offered(exporting::kPngMimeType);
        firstBmp = offered(exporting::kBmpMimeType);
        EXPECT_TRUE(wired.keptFaces(1));
    }

    MyFacesWindow& findFace() { return wired.findFace(QStringLiteral("囧")); }

    WiredWindow wired;
    QByteArray firstPng;
    QByteArray firstBmp;
};

TEST_F(KeptFaceTest, SentAgainTheClipboardHoldsTheFirstCopysBytes) {
    ASSERT_FALSE(firstPng.isEmpty());
    // The green PNG replaces the first copy's bytes, so the checks below only pass if sending
    // brings those bytes back.
    exporting::copyToClipboard(QImage::fromData(pngOf(kGreen)), *QApplication::clipboard());
    MyFacesWindow& faces = findFace();
    // Enter in the search box sends the one face listed.
    QTest::keyClick(faces.findChild<QLineEdit*>(QStringLiteral("searchBox")), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return offered(exporting::kPngMimeType) == firstPng; }))
        << "the PNG offered is not the first copy's";
    EXPECT_EQ(offered(exporting::kBmpMimeType), firstBmp);
    // Two uses: the first copy and this send.
    ASSERT_TRUE(waitUntil([&] { return wired.kept().faces.front().useCount == 2; }));
}

TEST_F(KeptFaceTest, EditBringsTheFaceBackAsOneStep) {
    // Every part of the face is changed: picture, text, colour and bold.
    wired.open(pngOf(kGreen), QStringLiteral("green.png"));
    ASSERT_EQ(wired.shownColour(), kGreen);
    wired.controls().caption1TextBox->setText(QStringLiteral("别的"));
    wired.controls().caption1ColourPicker->choose(QColor(0, 128, 0));
    wired.controls().boldCheckBox->click();
    ASSERT_FALSE(wired.controls().boldCheckBox->isChecked());
    // The undo stack's position before editing, to count the steps the edit adds.
    const int stepsBefore = wired.steps().index();

    wired.editFace(QStringLiteral("囧"));
    ASSERT_TRUE(waitUntil([&] { return wired.shownColour() == kRed; }));
    EXPECT_EQ(wired.controls().caption1TextBox->text(), QStringLiteral("好囧"));
    EXPECT_EQ(wired.controls().caption1ColourPicker->colour(), QColor(0, 0, 255));
    EXPECT_TRUE(wired.controls().boldCheckBox->isChecked());
    // The picture and all three caption settings came back as a single undo step.
    EXPECT_EQ(wired.steps().index(), stepsBefore + 1) << "one step";

    // A single undo brings back the green picture and every setting changed before the edit.
    wired.steps().undo();
    ASSERT_TRUE(waitUntil([&] { return wired.shownColour() == kGreen; }));
    EXPECT_EQ(wired.controls().caption1TextBox->text(), QStringLiteral("别的"));
    EXPECT_EQ(wired.controls().caption1ColourPicker->colour(), QColor(0, 128, 0));
    EXPECT_FALSE(wired.controls().boldCheckBox->isChecked());
}

TEST(FaceKeepingTest, EditBringsBackTheFontAndLookTheCaptionWasMadeWith) {
    WiredWindow wired(true);
    wired.show();
    wired.open(pngOf(kRed), QStringLiteral("red.png"));
    TransparentLabel* caption = wired.controls().caption1;
    auto& looks = *wired.window.findChild<CaptionLooks*>();
    // Aims the caption looks at the top caption, then sets its text, font family and outline
    // width.
    const auto style = [&](const QString& text, const QString& family, int outline) {
        wired.controls().caption1TextBox->setText(text);
        looks.aimAt(caption);
        looks.setFontFamily(family);
        looks.setOutlineWidth(outline);
    };
    style(QStringLiteral("宋体的"), QStringLiteral("DejaVu Serif"), 4);
    // The whole look, compared after editing with what comes back.
    const captions::CaptionLook made = caption->look();
    wired.controls().copyButton->click();
    ASSERT_TRUE(wired.keptFaces(1));
    // The kept caption records the font family it was made with.
    EXPECT_EQ(wired.kept().faces.front().captions.at(0).font, "DejaVu Serif");

    wired.open(pngOf(kGreen), QStringLiteral("green.png"));
    style(QStringLiteral("别的"), QStringLiteral("DejaVu Sans Mono"), 1);
    wired.editFace(QStringLiteral("宋体"));
    ASSERT_TRUE(waitUntil([&] { return wired.shownColour() == kRed; }));
    EXPECT_EQ(caption->look(), made);
    // The caption menu shows the look it has again.
    looks.aimAt(caption);
    for (const ChoiceAction& width :
         wired.window.findChild<WindowActions*>()->choicesOf(WindowAction::OutlineWidth)) {
        // Only the outline width of 4 is checked, the one the face was made with.
        EXPECT_EQ(width.action->isChecked(), width.value == 4) << width.value;
    }
}

struct OpeningCase {
    // `open` opens "我的表情" one way; the name labels the case.
    std::string name;
    std::function<void(WiredWindow&)> open;
};

void PrintTo(const OpeningCase& opening, std::ostream* out) {
    *out << opening.name;
}

// The entry "我的表情…" of the menu `menuName` once a context menu is asked for on `area`.
QAction* menuEntry(WiredWindow& wired, QWidget* area, const QString& menuName) {
    // A mouse context-menu request at (5, 5) in `area`, in both local and global coordinates.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            area->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(area, &event);
    auto* menu = wired.window.findChild<QMenu*>(menuName);
    // Null when the menu is missing or never shows.
    if (menu == nullptr || !waitUntil([menu] { return menu->isVisible(); })) {
        return nullptr;
    }
    // Hidden before the entry is looked for, so the test goes on with no menu open.
    menu->hide();
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("我的表情…")) {
            return action;
        }
    }
    return nullptr;
}

class MyFacesOpeningTest : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(MyFacesOpeningTest, OpensBesideTheMainWindowWithTheLayoutUnchanged) {
    WiredWindow wired(true);
    wired.show();
    const QRect frame = wired.controls().pictureFrame->geometry();
    const QSize size = wired.window.size();
    // The window of faces is not made until it is asked for.
    ASSERT_EQ(wired.myFaces(), nullptr) << "made only when asked for";
    GetParam().open(wired);
    MyFacesWindow* faces = wired.myFaces();
    ASSERT_NE(faces, nullptr);
    ASSERT_TRUE(waitUntil([faces] { return faces->isVisible(); }));
    EXPECT_TRUE(faces->isWindow());
    EXPECT_FALSE(faces->isModal());
    // It opens as a separate, non-modal window that does not overlap the main one, which keeps its
    // size and picture frame.
    EXPECT_FALSE(faces->frameGeometry().intersects(wired.window.frameGeometry()));
    EXPECT_EQ(wired.window.size(), size);
    EXPECT_EQ(wired.controls().pictureFrame->geometry(), frame);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MyFacesOpeningTest,
    ::testing::Values(OpeningCase{"ctrl_e",
                                  [](WiredWindow& wired) {
                                      wired.window.setFocus();
                                      QTest::keyClick(&wired.window, Qt::Key_E,
                                                      Qt::ControlModifier);
                                  }},
                      OpeningCase{"picture_menu",
                                  [](WiredWindow& wired) {
                                      // The entry is triggered directly once the menu has shown
                                      // it.
                                      QAction* entry = menuEntry(wired, wired.controls().pictureBox,
                                                                 QStringLiteral("pictureMenu"));
                                      ASSERT_NE(entry, nullptr);
                                      entry->trigger();
                                  }},
                      OpeningCase{"list_menu",
                                  [](WiredWindow& wired) {
                                      QAction* entry = menuEntry(
                                          wired, wired.controls().catalogueList->viewport(),
                                          QStringLiteral("listMenu"));
                                      ASSERT_NE(entry, nullptr);
                                      entry->trigger();
                                  }}),
    [](const ::testing::TestParamInfo<OpeningCase>& param) { return param.param.name; });

TEST(CatalogueFacesTest, PagesAreKeptAndARowFoundPreviewsItsFace) {
    // A site served locally for this test; the window loads its catalogue from there.
    demo_site::RunningSite site;
    const std::string root = "http://127.0.0.1:" + std::to_string(site.port());
    WiredWindow wired(true, root);
    wired.show();
    wired.controls().loadButton->click();
    // The third demo face, checked to be on page 1, the one loading reaches.
    const demo_site::DemoFace face = demo_site::demoFaces()[2];
    ASSERT_EQ(face.page, 1);
    const std::string title(face.title);
    // Loading keeps the page's rows in the library; a second program finds the row by its title.
    ASSERT_TRUE(waitUntil([&] { return !wired.kept(title).catalogueRows.empty(); }));
    const my_faces::CatalogueRow row = wired.kept(title).catalogueRows.front();
    EXPECT_EQ(row.site, root);
    EXPECT_EQ(row.itemId, std::string(face.id));
    EXPECT_EQ(row.page, 1);

    wired.window.setFocus();
    QTest::keyClick(&wired.window, Qt::Key_E, Qt::ControlModifier);
    MyFacesWindow* faces = wired.myFaces();
    ASSERT_NE(faces, nullptr);
    // Searching for the row's title lists just that row.
    faces->findChild<QLineEdit*>(QStringLiteral("searchBox"))
        ->setText(QString::fromStdString(title));
    auto* rows = faces->findChild<QListWidget*>(QStringLiteral("catalogueRows"));
    ASSERT_TRUE(waitUntil([&] { return rows->count() == 1; }));
    rows->setCurrentRow(0);
    // Return on the row asks for it; the picture box then shows the face's picture.
    QTest::keyClick(rows, Qt::Key_Return);
    const std::string jpeg = demo_site::drawFacePicture(face.id);
    // Decoded from the picture the demo site draws for this id; both sides are converted to RGB32
    // to compare pixels.
    const QImage expected =
        QImage::fromData(reinterpret_cast<const uchar*>(jpeg.data()), static_cast<int>(jpeg.size()))
            .convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(waitUntil([&] {
        return wired.controls().pictureBox->picture().convertToFormat(QImage::Format_RGB32) ==
               expected;
    }));

    SCOPED_TRACE("copied, it is kept as that row's face, whatever the list has selected");
    // Copying now keeps the face with the catalogue origin of that row.
    wired.controls().copyButton->click();
    ASSERT_TRUE(wired.keptFaces(1));
    EXPECT_EQ(wired.kept().faces.front().origin,
              my_faces::Origin(my_faces::CatalogueOrigin{root, std::string(face.id), title}));
}

TEST(FaceKeepingTest, AFaceCopiedBeforeTheLibraryOpensSaysRecordingFailed) {
    WiredWindow wired(true);  // never painted: the library stays closed
    // Copying before the library is open still tries to record the face.
    wired.controls().copyButton->click();
    ASSERT_TRUE(waitUntil([&] { return wired.controls().progressBar->isTextVisible(); }));
    // The progress bar's text reports that recording failed; the format is printed when it does
    // not.
    EXPECT_TRUE(wired.controls().progressBar->format().startsWith(QStringLiteral("记录失败：")))
        << wired.controls().progressBar->format().toStdString();
}

}  // namespace
}  // namespace moxilo::app
