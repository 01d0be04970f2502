// Clicking faces in the list, against the real demo site and against a
// recording server that stalls.

#include "browsing/face_previewer.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <string>

#include "catalogue_data.h"
#include "editing/edit_history.h"
#include "face_picture.h"
#include "moxilo/app/background_tasks.h"
#include "moxilo/export/picture_file.h"
#include "moxilo/gui_test/wait.h"
#include "moxilo/loopback/http_test_server.h"
#include "moxilo/pictures/picture_stage.h"
#include "moxilo/test_pictures/encoded_picture.h"
#include "picture_io/picture_intake.h"
#include "picture_io/picture_output.h"
#include "running_site.h"
#include "start/program_wiring.h"
#include "widgets/catalogue_list.h"
#include "widgets/picture_box.h"
#include "window/main_window.h"

namespace moxilo::app {
namespace {

// Passes the view's length explicitly, so the bytes need no terminating NUL.
QString qstring(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Decodes the JPEG the demo site draws for this id and converts it to RGB32, the same format
// shown() converts to, so EXPECT_EQ compares the two pixel for pixel.
QImage demoPicture(std::string_view id) {
    const std::string jpeg = demo_site::drawFacePicture(id);
    return QImage::fromData(reinterpret_cast<const uchar*>(jpeg.data()),
                            static_cast<int>(jpeg.size()))
        .convertToFormat(QImage::Format_RGB32);
}

class FacePreviewerTest : public ::testing::Test {
protected:
    // Wires the window to the demo site on loopback, then appends one row per demo face in
    // demoFaces() order, so a row number in a test picks that demo face. The window must be
    // exposed before clicks on the viewport can land.
    FacePreviewerTest() {
        wireProgram(window, catalogue::Site("http://127.0.0.1:" + std::to_string(site.port())),
                    tasks);
        CatalogueRows rows;
        for (const demo_site::DemoFace& face : demo_site::demoFaces()) {
            rows.append(qstring(face.id).toStdU16String(), qstring(face.title).toStdU16String());
        }
        list()->mutableCatalogue().appendRows(std::move(rows));
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    CatalogueList* list() const { return window.controls().catalogueList; }
    PictureBox* box() const { return window.controls().pictureBox; }

    void clickRow(int row) {
        // Scrolling first keeps the target row on screen, so the centre of its visual rect falls
        // inside the viewport; both fixtures click column 1.
        list()->scrollTo(list()->model()->index(row, 1));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->visualRect(list()->model()->index(row, 1)).center());
    }

    QString idOf(int row) const {
        const std::u16string_view id =
            list()->catalogue().rows().itemId(static_cast<std::size_t>(row));
        // The view from the catalogue is copied into an owning string before it becomes a QString.
        return QString::fromStdU16String(std::u16string(id));
    }

    // The box's picture is converted to RGB32 so it compares equal to demoPicture's result.
    QImage shown() const { return box()->picture().convertToFormat(QImage::Format_RGB32); }

    // Members are destroyed in reverse order: the window first, then the task pool, then the site
    // it talks to.
    demo_site::RunningSite site;
    BackgroundTasks tasks;
    MainWindow window;
};

TEST_F(FacePreviewerTest, ClickingARowShowsItsFaceBelowTheCaptions) {
    clickRow(2);
    // The preview runs as background work, so the test polls until a picture arrives rather than
    // checking right after the click.
    ASSERT_TRUE(gui_test::waitUntil([this] { return !box()->picture().isNull(); }));
    EXPECT_EQ(shown(), demoPicture(idOf(2).toStdString()));
    // Index 0 among the frame's children means the box is stacked beneath every sibling, the
    // captions included.
    EXPECT_EQ(window.controls().pictureFrame->children().indexOf(box()), 0)
        << "sent to the bottom of its siblings";
}

TEST_F(FacePreviewerTest, UndoBringsBackTheFaceBeforeAndLeavesTheCaptions) {
    clickRow(0);
    ASSERT_TRUE(gui_test::waitUntil([this] { return !box()->picture().isNull(); }));
    const QImage first = shown();
    // The caption is changed between the two clicks so the test can check that undo and redo touch
    // only the face.
    window.controls().caption1TextBox->setText(QStringLiteral("你好"));
    clickRow(2);
    ASSERT_TRUE(gui_test::waitUntil([&] { return shown() != first; }));
    const QImage second = shown();

    // Focus goes to the window so the Ctrl+Z and Ctrl+Y key clicks are sent to it.
    window.setFocus();
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(gui_test::waitUntil([&] { return shown() == first; }));
    // Undoing the second face must leave the caption text typed before it in place.
    EXPECT_EQ(window.controls().caption1->text(), QStringLiteral("你好"));
    QTest::keyClick(&window, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(gui_test::waitUntil([&] { return shown() == second; }));
}

TEST_F(FacePreviewerTest, ClickOnEmptySpaceEmptiesTheBoxAndRecordsNoStep) {
    clickRow(0);
    ASSERT_TRUE(gui_test::waitUntil([this] { return !box()->picture().isNull(); }));
    // The step count is taken after the first face has landed, so only the empty click is
    // measured.
    const QUndoStack& history = window.findChild<EditHistory*>()->stack();
    const int steps = history.count();
    // With the catalogue cleared, the click at (20, 20) can hit no row.
    list()->mutableCatalogue().clear();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(gui_test::waitUntil([this] { return box()->picture().isNull(); }));
    EXPECT_EQ(history.count(), steps);
}

// A face clicked, the user's file and a step taken back all go on the one stage,
// which the box shows and the output names from.
TEST_F(FacePreviewerTest, AFaceAFileAndAnUndoAllLandOnTheOneStage) {
    // Both objects are children of the window, so these references stay valid for the whole test.
    const auto& stage = *window.findChild<pictures::PictureStage*>();
    const auto& output = *window.findChild<PictureOutput*>();
    // The expected name for a face is its row title passed through pictureFileStem, read before
    // any click.
    const std::u16string faceName =
        exporting::pictureFileStem(std::u16string(list()->catalogue().rows().title(1)));
    clickRow(1);
    ASSERT_TRUE(gui_test::waitUntil([this] { return !box()->picture().isNull(); }));
    const QImage face = box()->picture();
    EXPECT_EQ(stage.shown().picture, face);
    // While a face is shown the stage holds no name of its own, and the output takes its name from
    // the selected row.
    EXPECT_FALSE(stage.name().has_value()) << "a face is named by the selection";
    EXPECT_EQ(output.pictureName(), faceName);

    const QTemporaryDir folder;
    // The file's non-ASCII name checks that the stage name is the file stem without its extension.
    const QString path = folder.filePath(QStringLiteral("我的图.png"));
    QImage own(30, 20, QImage::Format_RGB32);
    own.fill(qRgb(9, 8, 7));
    ASSERT_TRUE(own.save(path));
    window.findChild<PictureIntake*>()->openFile(path);
    ASSERT_TRUE(gui_test::waitUntil([&] { return stage.name() == QStringLiteral("我的图"); }));
    EXPECT_EQ(box()->picture(), stage.shown().picture);
    EXPECT_EQ(output.pictureName(), u"我的图");

    // Undo is called on the stack directly, with no key press, and must bring back the face and
    // clear the file's name.
    window.findChild<EditHistory*>()->mutableStack().undo();
    ASSERT_TRUE(gui_test::waitUntil([&] { return box()->picture() == face; }));
    EXPECT_EQ(stage.shown().picture, face);
    EXPECT_FALSE(stage.name().has_value());
    EXPECT_EQ(output.pictureName(), faceName);
}

TEST_F(FacePreviewerTest, KeyboardSelectionChangesNothing) {
    clickRow(0);
    ASSERT_TRUE(gui_test::waitUntil([this] { return !box()->picture().isNull(); }));
    const QImage first = shown();
    // Moving the selection with the keyboard must change the selected row but start no background
    // task.
    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_EQ(list()->selectedRow(), 1);
    EXPECT_EQ(tasks.running(), 0U) << "no preview started";
    // Waiting 100 ms gives a preview that started late time to show before the picture is
    // compared.
    QTest::qWait(100);
    EXPECT_EQ(shown(), first);
}

TEST_F(FacePreviewerTest, RapidClicksLeaveTheLatestFace) {
    const int rows = list()->model()->rowCount();
    int last = 0;
    // Row indices step by 7 modulo the row count; with 10 rows the clicks go 0, 7, 4, 1, … and
    // click 49 lands on 343 % 10 = 3.
    for (int click = 0; click < 50; ++click) {
        last = (click * 7) % rows;
        clickRow(last);
    }
    const QImage expected = demoPicture(idOf(last).toStdString());
    EXPECT_TRUE(gui_test::waitUntil([&] { return shown() == expected; }, std::chrono::seconds(30)));
    // The 30 s bound covers the slow case where all 50 previews are queued behind one another.
    EXPECT_TRUE(tasks.stopAndWait(std::chrono::seconds(30)));  // every preview has ended
    QTest::qWait(50);  // results posted meanwhile are delivered, stale ones ignored
    EXPECT_EQ(shown(), expected);
}

// A face of its own colour for each id, as JPEG.
std::string jpegFace(const std::string& id) {
    // The hue comes from the id's hash modulo 360, so the same id gives the same picture
    // throughout one run.
    QImage face(28, 22, QImage::Format_RGB32);
    face.fill(QColor::fromHsv(static_cast<int>(std::hash<std::string>{}(id) % 360), 200, 200));
    return test_pictures::encodedPicture(face, "JPEG").toStdString();
}

// Selects which of the first row's requests stalls: the POST that makes the form, or the picture
// request that follows it.
enum class Stall { MakeForm, Picture };

// The first row's preview stalls at one step; the click on the second row
// overtakes it.
class OvertakenPreviewTest : public ::testing::TestWithParam<Stall> {
protected:
    OvertakenPreviewTest()
        : server([](const std::string& request) {
              // A request belongs to the first row when "101" appears in its request line, the
              // text before the first CRLF.
              const bool firstRow =
                  request.substr(0, request.find("\r\n")).find("101") != std::string::npos;
              const bool makeForm = request.starts_with("POST ");
              // Only the first row's request of the kind chosen by the parameter stalls; every
              // other request is answered.
              if (firstRow && makeForm == (GetParam() == Stall::MakeForm)) {
                  loopback::Reply stalled = loopback::Reply::ok(std::string(1000, 'x'));
                  // A stalled POST sends nothing, because its head is cleared and its body
                  // emptied; a stalled picture sends its head and 10 bytes of body, then hangs.
                  stalled.body.resize(makeForm ? 0 : 10);
                  if (makeForm) {
                      stalled.head.clear();
                  }
                  stalled.ending = loopback::Reply::Ending::stall;
                  return stalled;
              }
              return makeForm ? loopback::Reply::ok("<html>made</html>")
                              : loopback::Reply::ok(
                                    jpegFace(request.substr(request.find("make.jpg") - 4, 3)));
          }) {
        // The ids are 101 and 102, matching the server's first-row check.
        list()->mutableCatalogue().appendRows({{u"101", u"a"}, {u"102", u"b"}});
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    CatalogueList* list() const { return window.controls().catalogueList; }

    void clickRow(int row) {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->visualRect(list()->model()->index(row, 1)).center());
    }

    loopback::HttpTestServer server;
    BackgroundTasks tasks;
    MainWindow window;
    // Runs after server, tasks and window are built, because they are declared before it; the
    // constructor body then adds rows to an already wired window.
    FacePreviewer* previewer = [this] {
        wireProgram(window, catalogue::Site(server.url("")), tasks);
        return window.findChild<FacePreviewer*>();
    }();
};

TEST_P(OvertakenPreviewTest, TheNextClickStopsTheStalledPreviewAndShowsItsOwnFace) {
    // Each click tells the program that the box is the face's now (a picture the user is
    // still bringing in gives way).
    const QSignalSpy started(previewer, &FacePreviewer::previewStarted);
    clickRow(0);
    // One request when the POST stalls, and two (the POST, then the picture) when the picture
    // stalls, so the second click always arrives while the first preview hangs.
    ASSERT_TRUE(gui_test::waitUntil(
        [this] { return server.requests().size() == (GetParam() == Stall::MakeForm ? 1U : 2U); }));
    clickRow(1);
    QImage expected;
    const std::string jpeg = jpegFace("102");
    ASSERT_TRUE(expected.loadFromData(reinterpret_cast<const uchar*>(jpeg.data()),
                                      static_cast<int>(jpeg.size())));
    auto* box = window.controls().pictureBox;
    EXPECT_TRUE(gui_test::waitUntil([&] { return box->picture() == expected; }))
        << "the second row's face";
    // Each click emits previewStarted once.
    EXPECT_EQ(started.count(), 2);
    // The overtaken preview must end within 5 s even though its server reply never completes.
    EXPECT_TRUE(
        gui_test::waitUntil([this] { return tasks.running() == 0; }, std::chrono::seconds(5)))
        << "the overtaken preview is still running";
}

// A picture the user brings in while a face is on its way keeps the box.
TEST_P(OvertakenPreviewTest, StoppingLeavesTheBoxToWhatElseWasShown) {
    clickRow(0);
    ASSERT_TRUE(gui_test::waitUntil(
        [this] { return server.requests().size() == (GetParam() == Stall::MakeForm ? 1U : 2U); }));
    QImage own(28, 22, QImage::Format_RGB32);
    own.fill(Qt::magenta);
    auto* box = window.controls().pictureBox;
    // The box is given another picture before stop(), so any late result from the stalled preview
    // must not replace it.
    box->setPicture(own);
    previewer->stop();
    EXPECT_TRUE(
        gui_test::waitUntil([this] { return tasks.running() == 0; }, std::chrono::seconds(5)))
        << "the stopped preview is still running";
    QTest::qWait(50);  // a result posted meanwhile is delivered, and ignored
    EXPECT_EQ(box->picture(), own);
}

// Instances are named after the stall, so the test names read as MakeForm and Picture.
INSTANTIATE_TEST_SUITE_P(Stalls, OvertakenPreviewTest,
                         ::testing::Values(Stall::MakeForm, Stall::Picture), [](const auto& stall) {
                             return stall.param == Stall::MakeForm ? "MakeForm" : "Picture";
                         });

}  // namespace
}  // namespace moxilo::app
