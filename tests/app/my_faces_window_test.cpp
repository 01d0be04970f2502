// The "我的表情" window driven with real widgets over a real library in a
// temporary folder: searching as one types, the favourites, sending, editing,
// removing and clearing, and the faces dragged out.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <string>
#include <vector>

#include "gif_bytes.h"
#include "moxilo/app/background_tasks.h"
#include "moxilo/gui_test/wait.h"
#include "moxilo/test_pictures/encoded_picture.h"
#include "my_faces/face_library.h"
#include "my_faces/face_list_model.h"
#include "my_faces/my_faces_window.h"
#include "window/status_line.h"

namespace moxilo::app {
namespace {

using gui_test::waitUntil;

my_faces::Moment at(int seconds) {
    return my_faces::Moment(std::chrono::seconds(seconds));
}

QByteArray pngOf(QRgb colour) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    return test_pictures::encodedPicture(image, "PNG");
}

// Gives back an empty array when the file cannot be opened, so a missing file makes the comparison
// fail instead of stopping the test.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own temporary folder, task pool, library and window, so nothing a test keeps
// is seen by another.
class MyFacesWindowTest : public ::testing::Test {
protected:
    // The three signals are connected before the library opens, so the open's own outcome already
    // counts for settle().
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Each changed, found or failed signal adds one to handedBack; settle() compares the count
        // before and after a round to see whether that round delivered anything.
        QObject::connect(&library, &FaceLibrary::changed, [this] { ++handedBack; });
        QObject::connect(&library, &FaceLibrary::found, [this] { ++handedBack; });
        QObject::connect(&library, &FaceLibrary::failed, [this] { ++handedBack; });
        // The library is opened in the temporary folder. settle() waits for it, since the
        // assertion below reads isOpen() straight away.
        library.open(folder.path().toStdString());
        settle();
        ASSERT_TRUE(library.isOpen());
    }

    // Every search and write has ended and what it gave has been shown. What a
    // task hands back while events are being processed waits for the next round,
    // so a round counts as the last only when nothing more came back in it.
    void settle() {
        // Bounded at 50 rounds, so a library that keeps answering ends in a failure instead of a
        // hang.
        for (int round = 0; round < 50; ++round) {
            ASSERT_TRUE(waitUntil([this] { return tasks.running() == 0; }));
            const int before = handedBack;
            // Two passes, so events posted while the first pass runs are delivered before the
            // count is checked.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            // It ends only when no task is running and no signal came back; a search finishing
            // during the passes raises handedBack, so another round follows.
            if (tasks.running() == 0 && handedBack == before) {
                return;
            }
        }
        // Reached only when each of the 50 rounds still brought something back.
        FAIL() << "the library kept working";
    }

    // A still face whose top caption says `caption`; told apart by `colour`, its
    // thumbnail a colour of its own.
    FaceToKeep face(const std::string& caption, QRgb colour, int when) {
        // The source and finished pictures are the colour itself and the thumbnail is its inverse,
        // so a test can tell from one pixel which file a view shows. The time given orders the
        // faces.
        FaceToKeep kept{pngOf(colour), pngOf(thumbnailColour(colour)), pngOf(colour), {}, {},
                        at(when)};
        // Only the top caption is set; its text is what the list shows under the thumbnail and
        // what a search matches.
        kept.captions[0].text = caption;
        kept.origin = my_faces::FileOrigin{"picture.png"};
        return kept;
    }
    // Flips the red, green and blue bits and keeps alpha: qRgb(200, 0, 0), that is 0xFFC80000,
    // gives 0xFF37FFFF.
    static QRgb thumbnailColour(QRgb colour) { return colour ^ 0x00ffffffU; }

    // Records one face at a time and settles after each, so every write has ended before the next
    // starts and before the window is shown.
    void keep(const std::vector<FaceToKeep>& faces) {
        for (const FaceToKeep& kept : faces) {
            library.record(kept);
            settle();
        }
    }

    // Waits until the window is exposed and active, so the focus tests can check where the
    // keyboard goes, then settles so the first search's results are already listed.
    void showWindow() {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        settle();
    }

    // These helpers find the widgets by object name, so the window has to keep these names for the
    // tests to reach its parts.
    QLineEdit& searchBox() { return *window.findChild<QLineEdit*>(QStringLiteral("searchBox")); }
    QListView& faceList() { return *window.findChild<QListView*>(QStringLiteral("faceList")); }
    QListWidget& catalogueRows() {
        return *window.findChild<QListWidget*>(QStringLiteral("catalogueRows"));
    }
    QPushButton& button(const char* name) {
        return *window.findChild<QPushButton*>(QString::fromLatin1(name));
    }
    FaceListModel& model() { return *qobject_cast<FaceListModel*>(faceList().model()); }

    // Key by key, each as the keyboard sends a character (Chinese ones included).
    void keyIn(const QString& text) {
        // Each character goes as text with Qt::Key_unknown, so characters with no key code still
        // arrive as typed. Nothing settles between keys, which lets OnlyTheNewestSearchIsShown
        // start a search per key.
        for (const QChar character : text) {
            QTest::sendKeyEvent(QTest::Click, &searchBox(), Qt::Key_unknown, QString(character),
                                Qt::NoModifier);
        }
    }
    // Types and then waits until every search started by the keys has ended.
    void type(const QString& text) {
        keyIn(text);
        settle();
    }

    // The words under the thumbnails, in the order shown.
    std::vector<std::string> shownWords() {
        std::vector<std::string> words;
        for (int row = 0; row < model().rowCount(); ++row) {
            words.push_back(model().index(row).data().toString().toStdString());
        }
        return words;
    }

    // Makes `row` current through the view and asserts that exactly one index ends up selected.
    void select(int row) {
        faceList().setCurrentIndex(model().index(row));
        ASSERT_EQ(faceList().selectionModel()->selectedIndexes().size(), 1);
    }

    // The library id of the face in `row`; at() throws when the row is past the end.
    std::int64_t idOf(int row) { return model().faces().at(static_cast<std::size_t>(row)).id; }

    // What `row` shows once its thumbnail file, asked for by this call, has been read.
    QImage thumbnailShown(const FaceListModel& shown, int row) {
        // This first call only asks for the file to be read. Its result, what shows while the file
        // is being read, is thrown away.
        static_cast<void>(shown.index(row).data(Qt::DecorationRole));
        settle();
        return shown.index(row).data(Qt::DecorationRole).value<QPixmap>().toImage();
    }

    // Declared in this order, so tasks exist before the library that uses them and the window
    // after the library; destruction runs the other way, window first.
    QTemporaryDir folder;
    BackgroundTasks tasks;
    FaceLibrary library{tasks};
    int handedBack = 0;  // the library's signals so far
    MyFacesWindow window{library};
};

using Words = std::vector<std::string>;

TEST_F(MyFacesWindowTest, FindsFacesByAnyPartOfTheirWordsAsOneTypes) {
    // Used at 1 to 4, so 好OK, used last, is listed first.
    keep({face("好囧", qRgb(200, 0, 0), 1), face("开心", qRgb(0, 200, 0), 2),
          face("囧rz", qRgb(0, 0, 200), 3), face("好OK", qRgb(200, 200, 0), 4)});
    showWindow();
    EXPECT_EQ(shownWords(), (Words{"好OK", "囧rz", "开心", "好囧"})) << "most recently used first";
    // "囧" matches anywhere in the words, so 囧rz and 好囧 stay, newest first: 囧rz (3) before 好囧 (1).
    type(QStringLiteral("囧"));
    EXPECT_EQ(shownWords(), (Words{"囧rz", "好囧"}));
    // The box now holds "囧r", which only 囧rz contains.
    type(QStringLiteral("r"));
    EXPECT_EQ(shownWords(), (Words{"囧rz"}));
    // Cleared first, so the next search is "ok" alone, not "囧rok".
    searchBox().clear();
    type(QStringLiteral("ok"));
    EXPECT_EQ(shownWords(), (Words{"好OK"})) << "Latin letters in any case";
    searchBox().clear();
    type(QStringLiteral("没有"));
    EXPECT_EQ(shownWords(), Words{});
}

TEST_F(MyFacesWindowTest, TheSearchBoxHasTheFocusWhenShownAndEscCloses) {
    showWindow();
    ASSERT_TRUE(waitUntil([this] { return QApplication::focusWidget() == &searchBox(); }));
    // Esc hides the window; showing it again must give the search box the focus again.
    QTest::keyClick(&searchBox(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    showWindow();
    EXPECT_TRUE(waitUntil([this] { return QApplication::focusWidget() == &searchBox(); }))
        << "shown again";
}

TEST_F(MyFacesWindowTest, FavouritesComeFirstMarkedAndCanBeShownAlone) {
    keep({face("一", qRgb(200, 0, 0), 1), face("二", qRgb(0, 200, 0), 2),
          face("三", qRgb(0, 0, 200), 3)});
    showWindow();
    // Three faces used at 1, 2 and 3, so row 2 is 一, the oldest.
    ASSERT_EQ(shownWords(), (Words{"三", "二", "一"}));
    // Taken before any favourite exists, to compare with 一's thumbnail once it is marked.
    const QImage plain = thumbnailShown(model(), 2);

    // Selects 一 and favourites it; the button text shows which of the two actions a click would
    // take.
    select(2);
    EXPECT_EQ(button("favouriteButton").text(), QStringLiteral("收藏"));
    button("favouriteButton").click();
    settle();
    // 一 moves to the top as a favourite; the rest keep their most-recent-first order.
    EXPECT_EQ(shownWords(), (Words{"一", "三", "二"}));
    EXPECT_EQ(button("favouriteButton").text(), QStringLiteral("取消收藏"))
        << "the favourite stays selected where it moved to";
    // Row 0, since 一 has moved there from row 2.
    EXPECT_NE(thumbnailShown(model(), 0), plain) << "the favourite is marked";

    // With only favourites shown, just 一 remains.
    window.findChild<QCheckBox*>(QStringLiteral("onlyFavourites"))->click();
    settle();
    EXPECT_EQ(shownWords(), (Words{"一"}));

    // In the filtered list row 0 is 一; taking it out of the favourites leaves nothing to show.
    select(0);
    button("favouriteButton").click();
    settle();
    EXPECT_EQ(shownWords(), Words{});
}

TEST_F(MyFacesWindowTest, EnterOrADoubleClickAsksToSendTheFace) {
    keep({face("好囧", qRgb(200, 0, 0), 1), face("开心", qRgb(0, 200, 0), 2),
          face("囧rz", qRgb(0, 0, 200), 3)});
    showWindow();
    QSignalSpy sent(&window, &MyFacesWindow::sendRequested);
    // After "囧" the rows are 囧rz then 好囧.
    type(QStringLiteral("囧"));
    // Nothing is selected yet, so Enter sends the first face shown, 囧rz.
    QTest::keyClick(&searchBox(), Qt::Key_Return);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).at(0).value<my_faces::Face>().id, idOf(0)) << "the first shown";

    // With 好囧 selected, Enter in the search box sends it instead.
    select(1);
    QTest::keyClick(&searchBox(), Qt::Key_Return);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent.at(1).at(0).value<my_faces::Face>().id, idOf(1)) << "the selected one";

    // Enter in the list sends the selected face too.
    faceList().setFocus();
    QTest::keyClick(&faceList(), Qt::Key_Return);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent.at(2).at(0).value<my_faces::Face>().id, idOf(1));

    // Real pointer input through the window: press, release, press, double click, release.
    const QPoint onFirst =
        faceList().viewport()->mapTo(&window, faceList().visualRect(model().index(0)).center());
    // The point is mapped from viewport to window coordinates because the click goes through the
    // window's handle, as real pointer input would.
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, onFirst);
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent.at(3).at(0).value<my_faces::Face>().id, idOf(0));
}

TEST_F(MyFacesWindowTest, DownGoesFromTheSearchBoxToTheFaces) {
    keep({face("一", qRgb(200, 0, 0), 1), face("二", qRgb(0, 200, 0), 2)});
    showWindow();
    ASSERT_TRUE(waitUntil([this] { return QApplication::focusWidget() == &searchBox(); }));
    QSignalSpy sent(&window, &MyFacesWindow::sendRequested);
    // Down moves the focus from the search box to the list.
    QTest::keyClick(&searchBox(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), &faceList());
    // Right then Return sends the second face shown, 一.
    QTest::keyClick(&faceList(), Qt::Key_Right);
    QTest::keyClick(&faceList(), Qt::Key_Return);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).at(0).value<my_faces::Face>().id, idOf(1));
}

TEST_F(MyFacesWindowTest, EditAsksForTheSelectedFaceWithItsCaptions) {
    keep({face("好囧", qRgb(200, 0, 0), 1), face("开心", qRgb(0, 200, 0), 2)});
    showWindow();
    QSignalSpy edited(&window, &MyFacesWindow::editRequested);
    // The edit button waits for a selection.
    EXPECT_FALSE(button("editButton").isEnabled()) << "nothing selected";
    // Row 1 is 好囧, the older face; the face handed with editRequested carries its captions and a
    // source file holding the kept red PNG.
    select(1);
    button("editButton").click();
    ASSERT_EQ(edited.size(), 1);
    const auto face = edited.at(0).at(0).value<my_faces::Face>();
    EXPECT_EQ(face.captions[0].text, "好囧");
    EXPECT_EQ(readAll(QString::fromStdString(face.source.string())), pngOf(qRgb(200, 0, 0)));
}

TEST_F(MyFacesWindowTest, RemovedFacesGo) {
    keep({face("一", qRgb(200, 0, 0), 1), face("二", qRgb(0, 200, 0), 2)});
    showWindow();
    // Row 0 is 二, the newer face; once it is removed only 一 is left, and nothing is selected.
    select(0);
    button("removeButton").click();
    settle();
    EXPECT_EQ(shownWords(), (Words{"一"}));
    EXPECT_FALSE(button("removeButton").isEnabled()) << "the removed face was the selected one";
}

TEST_F(MyFacesWindowTest, ClearingEmptiesTheLibraryOnlyWhenConfirmed) {
    const struct {
        QMessageBox::StandardButton answer;
        Words shown;
    } cases[] = {{QMessageBox::No, {"二", "一"}}, {QMessageBox::Yes, {}}};
    keep({face("一", qRgb(200, 0, 0), 1), face("二", qRgb(0, 200, 0), 2)});
    // A catalogue row whose title contains 一, so after the clearing a search for 一 would list it
    // if it were still kept.
    library.rememberCatalogueRows({{"site", "7", "一只猫", 7, at(1)}});
    showWindow();
    for (const auto& answered : cases) {
        SCOPED_TRACE(answered.answer == QMessageBox::Yes ? "yes" : "no");
        QString asked;
        // Set before the click, so it fires while the question is open, inside its event loop,
        // reads its text and presses the answer for this case.
        QTimer::singleShot(0, [&] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(question, nullptr);
            asked = question->text();
            question->button(answered.answer)->click();
        });
        button("clearButton").click();
        settle();
        EXPECT_EQ(asked, QStringLiteral("清空全部表情记录？此操作不能撤销。"));
        EXPECT_EQ(shownWords(), answered.shown);
    }
    // The remembered row's title contains 一; listing no rows shows the clearing removed the
    // catalogue rows as well.
    type(QStringLiteral("一"));
    EXPECT_EQ(catalogueRows().count(), 0) << "the catalogue rows went too";
}

TEST_F(MyFacesWindowTest, CatalogueRowsFoundAreListedByTitleAndAskedFor) {
    keep({face("猫", qRgb(200, 0, 0), 1)});
    library.rememberCatalogueRows(
        {{"site", "7", "好囧的猫", 7, at(1)}, {"site", "8", "开心的狗", 2, at(2)}});
    showWindow();
    // The rows stay hidden while the search box is empty.
    EXPECT_FALSE(catalogueRows().isVisible()) << "no rows for an empty search";
    QSignalSpy asked(&window, &MyFacesWindow::catalogueRowRequested);
    // "猫" matches the face 猫 and the row 好囧的猫, not 开心的狗.
    type(QStringLiteral("猫"));
    EXPECT_EQ(shownWords(), (Words{"猫"}));
    ASSERT_TRUE(catalogueRows().isVisible());
    ASSERT_EQ(catalogueRows().count(), 1);
    EXPECT_TRUE(catalogueRows().item(0)->text().startsWith(QStringLiteral("好囧的猫")));
    // Emitting the list's own signal stands for a double click or Enter on the row.
    emit catalogueRows().itemActivated(catalogueRows().item(0));
    ASSERT_EQ(asked.size(), 1);
    // The request carries the row that was activated, the one with item "7".
    EXPECT_EQ(asked.at(0).at(0).value<my_faces::CatalogueRow>().itemId, "7");
}

TEST_F(MyFacesWindowTest, OnlyTheNewestSearchIsShown) {
    keep({face("a", qRgb(200, 0, 0), 1), face("ab", qRgb(0, 200, 0), 2)});
    showWindow();
    QSignalSpy found(&library, &FaceLibrary::found);
    // Both searches start before either result can arrive.
    keyIn(QStringLiteral("ab"));
    settle();
    // "a" would list both faces; only one found signal and only "ab" listed show the older search
    // was never shown.
    ASSERT_EQ(found.size(), 1) << "the search for \"a\" was overtaken";
    EXPECT_EQ(shownWords(), (Words{"ab"}));
}

TEST_F(MyFacesWindowTest, ThumbnailsComeFromTheirFilesAndAMissingOneShowsAPlaceholder) {
    keep({face("一", qRgb(200, 0, 0), 1), face("二", qRgb(0, 200, 0), 2)});
    showWindow();
    // Row 1 is 一, kept red, so the centre of its thumbnail is the inverse colour, 0xFF37FFFF.
    const QImage shown = thumbnailShown(model(), 1);
    EXPECT_EQ(shown.pixel(shown.rect().center()), thumbnailColour(qRgb(200, 0, 0)));
    // Row 0 is 二, the newer face.
    const my_faces::Face second = model().faces().at(0);
    window.close();

    // Gone behind the library's back before another window shows them.
    ASSERT_TRUE(std::filesystem::remove(second.thumbnail));
    ASSERT_TRUE(std::filesystem::remove(second.finished));
    // A new window with its own model, which has not asked for any thumbnail yet, so the removed
    // file has to be read afresh.
    MyFacesWindow later(library);
    later.show();
    settle();
    const auto& shownLater = *qobject_cast<FaceListModel*>(
        later.findChild<QListView*>(QStringLiteral("faceList"))->model());
    ASSERT_EQ(shownLater.rowCount(), 2);
    const QImage placeholder = thumbnailShown(shownLater, 0);
    EXPECT_FALSE(placeholder.isNull());
    // The placeholder is not the green face's inverted thumbnail, and its tooltip says the file is
    // missing.
    EXPECT_NE(placeholder.pixel(placeholder.rect().center()), thumbnailColour(qRgb(0, 200, 0)));
    EXPECT_TRUE(
        shownLater.index(0).data(Qt::ToolTipRole).toString().contains(QStringLiteral("缺失")));
    // With the finished file gone there is nothing to offer for a drag.
    EXPECT_EQ(shownLater.mimeData({shownLater.index(0)}), nullptr) << "nothing to drag";
}

TEST_F(MyFacesWindowTest, ThumbnailsAreReadOffTheInterfaceThreadAndAMissingOneOnlyOnce) {
    keep({face("一", qRgb(200, 0, 0), 1), face("二", qRgb(0, 200, 0), 2)});
    showWindow();
    // A copy of the listed faces: row 0 is 二, row 1 is 一.
    std::vector<my_faces::Face> faces = model().faces();
    ASSERT_EQ(faces.size(), 2U);
    // 二's thumbnail is removed before the new model asks for it.
    ASSERT_TRUE(std::filesystem::remove(faces.at(0).thumbnail));
    // A list no view has painted yet, so no thumbnail of it has been asked for.
    FaceListModel shown(QSize(96, 96), library, nullptr);
    shown.setFaces(std::move(faces));
    QSignalSpy read(&library, &FaceLibrary::thumbnailsRead);
    QSignalSpy changed(&shown, &QAbstractItemModel::dataChanged);

    // Asked for without any settling in between, so the result is whatever the model shows before
    // the file has been read.
    const QImage waiting = shown.index(1).data(Qt::DecorationRole).value<QPixmap>().toImage();
    EXPECT_NE(waiting.pixel(waiting.rect().center()), thumbnailColour(qRgb(200, 0, 0)))
        << "the file is not read while the list asks";
    // After settling, 一's own thumbnail colour shows, and dataChanged has told the list.
    const QImage arrived = thumbnailShown(shown, 1);
    EXPECT_EQ(arrived.pixel(arrived.rect().center()), thumbnailColour(qRgb(200, 0, 0)));
    EXPECT_FALSE(changed.isEmpty()) << "the list is told when it comes";

    // Row 0's file is missing, so a placeholder must come back and differ from the box shown while
    // reading.
    const QImage placeholder = thumbnailShown(shown, 0);
    EXPECT_NE(placeholder, waiting) << "a missing file shows more than the box shown while reading";
    const qsizetype readsSoFar = read.size();
    // Three more asks for the missing thumbnail, each settled, must not make the library read it
    // again.
    for (int paint = 0; paint < 3; ++paint) {
        static_cast<void>(shown.index(0).data(Qt::DecorationRole));
        settle();
    }
    EXPECT_EQ(read.size(), readsSoFar) << "a missing file is not read again at every paint";
}

TEST_F(MyFacesWindowTest, ADraggedFaceOffersItsKeptBytesAndAFileNamedByItsWords) {
    const QByteArray gif = animation::testing::repeatedFrames(QSize(8, 8), 3, QSize(8, 8), 1);
    FaceToKeep moving = face("动", qRgb(0, 0, 200), 2);
    // The moving face keeps this GIF as its finished picture in place of the PNG.
    moving.finished = gif;
    keep({face("好囧", qRgb(200, 0, 0), 1), moving});
    showWindow();
    // 动 was used at 2, after 好囧, so it is row 0.
    ASSERT_EQ(shownWords(), (Words{"动", "好囧"}));
    {
        SCOPED_TRACE("still");
        // The model hands over a new QMimeData; unique_ptr deletes it at the end of the block.
        const std::unique_ptr<QMimeData> offered(model().mimeData({model().index(1)}));
        ASSERT_NE(offered, nullptr);
        // For a still face the PNG offered is the kept finished picture, and the file offered is
        // named after its words with .png.
        EXPECT_EQ(offered->data(QStringLiteral("image/png")), pngOf(qRgb(200, 0, 0)));
        ASSERT_EQ(offered->urls().size(), 1);
        EXPECT_EQ(offered->urls().front().fileName(), QStringLiteral("好囧.png"));
        EXPECT_EQ(readAll(offered->urls().front().toLocalFile()), pngOf(qRgb(200, 0, 0)));
    }
    {
        SCOPED_TRACE("moving");
        const std::unique_ptr<QMimeData> offered(model().mimeData({model().index(0)}));
        ASSERT_NE(offered, nullptr);
        // For a moving face the GIF comes first among the formats, with the kept bytes, and the
        // file offered is named 动.gif.
        EXPECT_EQ(offered->formats().front(), QStringLiteral("image/gif"));
        EXPECT_EQ(offered->data(QStringLiteral("image/gif")), gif);
        EXPECT_FALSE(offered->data(QStringLiteral("image/png")).isEmpty()) << "its first frame";
        ASSERT_EQ(offered->urls().size(), 1);
        EXPECT_EQ(offered->urls().front().fileName(), QStringLiteral("动.gif"));
        EXPECT_EQ(readAll(offered->urls().front().toLocalFile()), gif);
    }
}

TEST_F(MyFacesWindowTest, DraggingAThumbnailOutDragsItsFace) {
    // The dragged file goes into the temporary folder: the test's own.
    QTemporaryDir temporary;
    const QByteArray previous = qgetenv("TMPDIR");
    // Points TMPDIR at the test's folder so the file the drag writes lands there.
    qputenv("TMPDIR", temporary.path().toLocal8Bit());
    keep({face("好囧", qRgb(200, 0, 0), 1)});
    showWindow();
    const QPoint from =
        faceList().viewport()->mapTo(&window, faceList().visualRect(model().index(0)).center());
    // Five pixels beyond the application's drag distance, so the move counts as a drag.
    const QPoint to = from + QPoint(QApplication::startDragDistance() + 5, 0);
    QWindow* handle = window.windowHandle();
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, from + QPoint(1, 0));  // the view's drag begins at the second move
    QTest::mouseMove(handle, to);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
    // Put back before the checks, which may leave the test early.
    qputenv("TMPDIR", previous);
    // The file may be written in a subfolder, so the search goes down into subfolders.
    QDirIterator made(temporary.path(), {QStringLiteral("好囧.png")}, QDir::Files,
                      QDirIterator::Subdirectories);
    ASSERT_TRUE(made.hasNext()) << "no file went out";
    EXPECT_EQ(readAll(made.next()), pngOf(qRgb(200, 0, 0)));
}

TEST(FaceLibraryTest, ALibraryThatCannotOpenSaysSoAndFindsNothing) {
    QTemporaryDir folder;
    // A plain file where the library's parent folder would have to be, so the folder "file/faces"
    // cannot be made.
    QFile blocking(folder.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
    BackgroundTasks tasks;
    FaceLibrary library(tasks);
    QSignalSpy failed(&library, &FaceLibrary::failed);
    QSignalSpy found(&library, &FaceLibrary::found);
    library.open(std::filesystem::path(folder.filePath(QStringLiteral("file")).toStdString()) /
                 "faces");
    // The failed open is reported with failed, and the library stays closed.
    ASSERT_TRUE(waitUntil([&] { return !failed.isEmpty(); }));
    EXPECT_FALSE(library.isOpen());
    // A search on a closed library still answers with found, listing no faces.
    library.search({});
    ASSERT_TRUE(waitUntil([&] { return !found.isEmpty(); }));
    EXPECT_TRUE(found.at(0).at(0).value<my_faces::Found>().faces.empty());
    // Removing from a closed library sends a second failure, whose text starts with the removal
    // message.
    library.remove(1);
    ASSERT_TRUE(waitUntil([&] { return failed.size() == 2; }));
    EXPECT_TRUE(
        failureText(failed.at(1).at(0).value<Failure>()).startsWith(QStringLiteral("删除失败：")));
}

}  // namespace
}  // namespace moxilo::app
