// The user's own pictures and the finished picture out, with the real window:
// drops, pastes and keys through Qt's own routing, drags started by real
// pointer input, and what those drags offer.

#include "picture_actions.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "main_window.h"
#include "moxilo/app/background_tasks.h"
#include "moxilo/export/picture_copy.h"
#include "moxilo/gui_test/wait.h"
#include "moxilo/test_pictures/encoded_picture.h"
#include "moxilo/test_pictures/foreign_offer.h"
#include "widgets/catalogue_list.h"
#include "widgets/picture_box.h"
#include "widgets/progress_meter.h"

namespace moxilo::app {
namespace {

QByteArray png(const QImage& picture) {
    return test_pictures::encodedPicture(picture, "PNG");
}

QImage filled(QRgb colour) {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

class PictureActionsTest : public ::testing::Test {
protected:
    PictureActionsTest() {
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        QApplication::clipboard()->clear();
    }

    [[nodiscard]] PictureBox* box() const { return window.controls().pictureBox; }
    [[nodiscard]] QWidget* frame() const { return window.controls().pictureFrame; }
    [[nodiscard]] QString progressText() const {
        const auto* progress = window.controls().progressBar;
        return progress->isTextVisible() ? progress->format() : QString();
    }
    [[nodiscard]] QRgb shownColour() const {
        return box()->picture().isNull() ? 0 : box()->picture().pixel(0, 0);
    }

    // Pictures are read on workers: waits until every read has ended and handed its
    // outcome to the window.
    void settle() {
        ASSERT_TRUE(gui_test::waitUntil([this] { return tasks.running() == 0; }));
        QCoreApplication::sendPostedEvents();
    }

    // A drop as the window system delivers one: enter, then drop, on the frame.
    void dropOnFrame(const QMimeData& offer) {
        const QPoint at(140, 110);
        QDragEnterEvent enter(at, Qt::CopyAction, &offer, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &offer, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame(), &drop);
        settle();
    }

    // A key through the focused control (or the window), as the keyboard sends it.
    void press(QKeyCombination key) {
        QWidget* target =
            QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
        settle();
    }

    void open(const QString& path) {
        actions.openFile(path);
        settle();
    }

    // A file of one colour in the test's folder.
    [[nodiscard]] QString pictureFile(const QString& name, QRgb colour) const {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(filled(colour).save(path));
        return path;
    }

    BackgroundTasks tasks;  // outlives the window, as the program's does
    MainWindow window;      // no catalogue browser: button clicks are only counted
    PictureActions& actions = *new PictureActions(window, tasks);
    QTemporaryDir folder;
};

TEST_F(PictureActionsTest, DroppedImageDataIsShownAsAFaceIs) {
    QMimeData offer;
    offer.setData(QStringLiteral("image/png"), png(filled(qRgb(255, 0, 0))));
    box()->raise();
    dropOnFrame(offer);
    EXPECT_EQ(shownColour(), qRgb(255, 0, 0));
    // Sent to the bottom, under the captions, as a face is.
    EXPECT_EQ(frame()->children().indexOf(box()), 0);
}

TEST_F(PictureActionsTest, OnlyAPictureActuallyShownIsAnnounced) {
    QSignalSpy shown(&actions, &PictureActions::pictureShown);
    QMimeData bad;
    bad.setData(QStringLiteral("image/png"), QByteArray("<html>404</html>"));
    dropOnFrame(bad);
    EXPECT_EQ(shown.count(), 0);
    QMimeData good;
    good.setData(QStringLiteral("image/png"), png(filled(qRgb(1, 2, 3))));
    dropOnFrame(good);
    EXPECT_EQ(shown.count(), 1);
}

TEST_F(PictureActionsTest, DroppedFileIsShownAndNamesTheSavedPicture) {
    const QString path = folder.filePath(QStringLiteral("我的图.png"));
    ASSERT_TRUE(filled(qRgb(0, 255, 0)).save(path));
    QMimeData offer;
    offer.setUrls({QUrl::fromLocalFile(path)});
    dropOnFrame(offer);
    EXPECT_EQ(shownColour(), qRgb(0, 255, 0));
    EXPECT_EQ(actions.pictureName(), u"我的图");
}

TEST_F(PictureActionsTest, AnUnreadableDropKeepsThePictureAndSaysWhyUntilTheNextLoad) {
    open(pictureFile(QStringLiteral("a.png"), qRgb(0, 0, 255)));
    ASSERT_EQ(shownColour(), qRgb(0, 0, 255));
    QMimeData offer;
    offer.setData(QStringLiteral("image/png"), QByteArray("<html>404</html>"));
    dropOnFrame(offer);
    EXPECT_EQ(shownColour(), qRgb(0, 0, 255));
    EXPECT_TRUE(progressText().startsWith(QStringLiteral("拖放失败：")))
        << progressText().toStdString();

    QMimeData good;
    good.setData(QStringLiteral("image/png"), png(filled(qRgb(9, 9, 9))));
    dropOnFrame(good);
    EXPECT_EQ(progressText(), QString());
    EXPECT_EQ(shownColour(), qRgb(9, 9, 9));
}

// Another program's offer in a type other than the four is refused with the reason,
// on a paste and on a drop alike; nothing of it is decoded, and taking a drop in
// looks at its types alone.
TEST_F(PictureActionsTest, AnOfferOfAnotherPictureTypeIsRefusedUndecoded) {
    open(pictureFile(QStringLiteral("a.png"), qRgb(0, 0, 255)));
    const QByteArray ppm = test_pictures::encodedPicture(filled(qRgb(255, 0, 0)), "PPM");
    const std::string reason = "不是 PNG、JPEG、GIF 或 BMP 图片";
    {
        SCOPED_TRACE("drop");
        const test_pictures::ForeignOffer offer({{QStringLiteral("image/ppm"), ppm}});
        const QPoint at(140, 110);
        QDragEnterEvent enter(at, Qt::CopyAction, &offer, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &offer, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame(), &move);
        EXPECT_EQ(offer.requests(), 0);
        dropOnFrame(offer);
        EXPECT_EQ(offer.imageRequests(), 0);
        EXPECT_EQ(shownColour(), qRgb(0, 0, 255));
        EXPECT_EQ(progressText().toStdString(), "拖放失败：" + reason);
    }
    {
        SCOPED_TRACE("paste");
        auto* offer = new test_pictures::ForeignOffer({{QStringLiteral("image/ppm"), ppm}});
        QApplication::clipboard()->setMimeData(offer);  // the clipboard owns it
        window.setFocus();
        press(Qt::CTRL | Qt::Key_V);
        EXPECT_EQ(offer->imageRequests(), 0);
        EXPECT_EQ(shownColour(), qRgb(0, 0, 255));
        EXPECT_EQ(progressText().toStdString(), "粘贴失败：" + reason);
    }
}

TEST_F(PictureActionsTest, TheProgramsOwnCopyPastesBack) {
    open(pictureFile(QStringLiteral("a.png"), qRgb(0, 128, 255)));
    window.controls().caption1TextBox->setText(QStringLiteral("你好"));
    const QImage finished = actions.finishedPicture();
    window.controls().copyButton->click();
    window.controls().caption1TextBox->clear();
    box()->setPicture(filled(qRgb(1, 2, 3)));
    actions.paste();
    settle();
    EXPECT_EQ(box()->picture().convertToFormat(QImage::Format_RGB32), finished);
}

// The test program sets the memory a decode may take as the program does at start.
TEST_F(PictureActionsTest, APictureBeyondTheMemoryLimitIsRefused) {
    QImage large(4200, 4200, QImage::Format_RGB32);  // 70.6 MB once decoded
    large.fill(qRgb(0, 255, 0));
    const QString path = folder.filePath(QStringLiteral("large.png"));
    ASSERT_TRUE(large.save(path));
    open(path);
    EXPECT_TRUE(box()->picture().isNull());
    EXPECT_TRUE(progressText().startsWith(QStringLiteral("打开失败：")))
        << progressText().toStdString();
}

// Reading runs on a worker: the window goes on while a picture is read, and only the
// latest read (not one a later read or a face click overtook) reaches the box or the bar.
TEST_F(PictureActionsTest, OnlyTheLatestReadIsShownOrReported) {
    const QString green = pictureFile(QStringLiteral("g.png"), qRgb(0, 255, 0));
    const QString blue = pictureFile(QStringLiteral("b.png"), qRgb(0, 0, 255));
    {
        SCOPED_TRACE("the read does not hold up the window");
        actions.openFile(green);
        EXPECT_TRUE(box()->picture().isNull());
        settle();
        EXPECT_EQ(shownColour(), qRgb(0, 255, 0));
    }
    {
        SCOPED_TRACE("a failing read overtaken by a good one says nothing");
        actions.openFile(folder.filePath(QStringLiteral("missing.png")));
        actions.openFile(blue);
        settle();
        EXPECT_EQ(shownColour(), qRgb(0, 0, 255));
        EXPECT_EQ(progressText(), QString());
    }
    {
        SCOPED_TRACE("a good read overtaken by a failing one leaves the box and says why");
        actions.openFile(green);
        actions.openFile(folder.filePath(QStringLiteral("missing.png")));
        settle();
        EXPECT_EQ(shownColour(), qRgb(0, 0, 255));
        EXPECT_TRUE(progressText().startsWith(QStringLiteral("打开失败：")))
            << progressText().toStdString();
    }
    {
        SCOPED_TRACE("a face click stops the read on its way");
        QSignalSpy shown(&actions, &PictureActions::pictureShown);
        actions.openFile(green);
        actions.stopReading();
        settle();
        EXPECT_EQ(shownColour(), qRgb(0, 0, 255));
        EXPECT_EQ(shown.count(), 0);
    }
}

TEST_F(PictureActionsTest, NameIsTheSelectedFacesTitleElseTheDefault) {
    EXPECT_EQ(actions.pictureName(), u"表情");
    auto* list = window.controls().catalogueList;
    list->catalogue().appendRows({{u"101", u"熊猫/头?"}});
    list->selectRow(0);
    EXPECT_EQ(actions.pictureName(), u"熊猫_头");
    // A face shown by the previewer is not one of ours: the title still names it.
    box()->setPicture(filled(qRgb(1, 2, 3)));
    EXPECT_EQ(actions.pictureName(), u"熊猫_头");
}

TEST_F(PictureActionsTest, KeysAreTheWindowsOnlyWhenNoControlUsesThem) {
    auto* edit = window.controls().caption1TextBox;
    auto* list = window.controls().catalogueList;
    auto* next = window.controls().nextPageButton;
    auto* load = window.controls().loadButton;
    QSignalSpy nextClicks(next, &QPushButton::clicked);
    QSignalSpy loadClicks(load, &QPushButton::clicked);

    {
        SCOPED_TRACE("Ctrl+V: the edit box pastes text, the window pastes the picture");
        exporting::copyToClipboard(filled(qRgb(7, 7, 7)), *QApplication::clipboard());
        edit->setFocus();
        press(Qt::CTRL | Qt::Key_V);
        EXPECT_TRUE(box()->picture().isNull()) << "the edit box kept Ctrl+V";
        window.setFocus();
        press(Qt::CTRL | Qt::Key_V);
        EXPECT_EQ(shownColour(), qRgb(7, 7, 7));
    }
    {
        SCOPED_TRACE("Ctrl+C: the edit box copies its text, the window the picture");
        edit->setText(QStringLiteral("字"));
        edit->setFocus();
        edit->selectAll();
        press(Qt::CTRL | Qt::Key_C);
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("字"));
        window.setFocus();
        press(Qt::CTRL | Qt::Key_C);
        EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(280, 220));
    }
    {
        SCOPED_TRACE("Page Down: the list moves, the edit box leaves it to the window");
        CatalogueRows rows;
        for (int i = 0; i < 50; ++i) {
            rows.append(QString::number(100 + i).toStdU16String(),
                        QString::number(i).toStdU16String());
        }
        list->catalogue().appendRows(std::move(rows));
        list->setFocus();
        list->selectRow(0);
        next->setEnabled(true);
        press(QKeyCombination(Qt::Key_PageDown));
        EXPECT_EQ(nextClicks.count(), 0);
        EXPECT_GT(list->currentIndex().row(), 0);
        edit->setFocus();
        press(QKeyCombination(Qt::Key_PageDown));
        EXPECT_EQ(nextClicks.count(), 1);
        next->setEnabled(false);
        window.setFocus();
        press(QKeyCombination(Qt::Key_PageDown));
        EXPECT_EQ(nextClicks.count(), 1) << "a disabled button is not pressed";
    }
    {
        SCOPED_TRACE("F5 loads");
        window.setFocus();
        press(QKeyCombination(Qt::Key_F5));
        EXPECT_EQ(loadClicks.count(), 1);
    }
}

TEST_F(PictureActionsTest, ContextMenuOfThePictureFrame) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                            box()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(box(), &event);
    QMenu& menu = actions.contextMenu();
    EXPECT_TRUE(gui_test::waitUntil([&] { return menu.isVisible(); }));
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        texts << action->text();
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("打开图片…"), QStringLiteral("粘贴图片"),
                                  QStringLiteral("保存图片…"), QStringLiteral("复制图片")}));
    menu.hide();
    exporting::copyToClipboard(filled(qRgb(5, 6, 7)), *QApplication::clipboard());
    menu.actions()[1]->trigger();
    settle();
    EXPECT_EQ(shownColour(), qRgb(5, 6, 7));
    QApplication::clipboard()->clear();
    menu.actions()[3]->trigger();
    EXPECT_EQ(QApplication::clipboard()->image().size(), QSize(280, 220));
}

TEST_F(PictureActionsTest, SavedPictureHasTheCopysPixels) {
    open(pictureFile(QStringLiteral("a.png"), qRgb(0, 128, 255)));
    ASSERT_EQ(shownColour(), qRgb(0, 128, 255));
    window.controls().caption2TextBox->setText(QStringLiteral("你好"));
    window.controls().copyButton->click();
    const QImage copied = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    const QString path = folder.filePath(QStringLiteral("out"));
    ASSERT_TRUE(actions.saveTo(path, exporting::PictureFileFormat::png));
    EXPECT_EQ(QImage(path + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32), copied);

    EXPECT_FALSE(actions.saveTo(folder.filePath(QStringLiteral("missing/out.png")),
                                exporting::PictureFileFormat::png));
    EXPECT_TRUE(progressText().startsWith(QStringLiteral("保存失败：")))
        << progressText().toStdString();
}

class DragOutTest : public PictureActionsTest {
protected:
    DragOutTest() {
        box()->setPicture(filled(qRgb(250, 200, 0)));
        connect();
    }

    void connect() {
        QObject::connect(&actions, &PictureActions::dragStarted, [this](const QMimeData& offered) {
            ++drags;
            offeredPng = offered.data(QStringLiteral("image/png"));
            offeredUrls = offered.urls();
        });
    }

    // Real pointer input through the window: press, move by `by`, release.
    void pressAndMove(QPoint from, QPoint by) {
        QWindow* handle = window.windowHandle();
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        QTest::mouseMove(handle, from + by);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, from + by);
    }

    int drags = 0;
    QByteArray offeredPng;
    QList<QUrl> offeredUrls;
};

TEST_F(DragOutTest, StartsOnlyPastTheDragDistanceAndOffersPngAndAFile) {
    const int distance = QApplication::startDragDistance();
    const QPoint inBox = frame()->geometry().topLeft() + QPoint(20, 20);
    pressAndMove(inBox, QPoint(distance - 1, 0));
    EXPECT_EQ(drags, 0);
    pressAndMove(inBox, QPoint(distance, 0));
    ASSERT_EQ(drags, 1);
    const QImage finished = actions.finishedPicture();
    EXPECT_EQ(QImage::fromData(offeredPng, "PNG").convertToFormat(QImage::Format_RGB32), finished);
    ASSERT_EQ(offeredUrls.size(), 1);
    QFile file(offeredUrls.front().toLocalFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    EXPECT_EQ(file.readAll(), offeredPng);
    EXPECT_TRUE(file.fileName().endsWith(QStringLiteral("/表情.png")));
}

// The program's temporary files go to a folder of the test's own, set before
// the window and its actions exist.
class OwnTemporaryFolder {
protected:
    OwnTemporaryFolder() : previous_(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", temporary.path().toLocal8Bit());
    }
    ~OwnTemporaryFolder() { qputenv("TMPDIR", previous_); }
    OwnTemporaryFolder(const OwnTemporaryFolder&) = delete;
    OwnTemporaryFolder& operator=(const OwnTemporaryFolder&) = delete;

    QTemporaryDir temporary;

private:
    QByteArray previous_;
};

class DragFolderTest : public OwnTemporaryFolder, public DragOutTest {
protected:
    // What the program made there, the test's own folder aside.
    [[nodiscard]] QStringList made() const {
        QStringList names =
            QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        names.removeOne(QDir(folder.path()).dirName());
        return names;
    }
};

// A killed program leaves what it made; a run without a drag makes nothing.
TEST_F(DragFolderTest, IsMadeAtTheFirstDragOnly) {
    EXPECT_EQ(made(), QStringList());
    for (int drag = 0; drag < 2; ++drag) {
        pressAndMove(frame()->geometry().topLeft() + QPoint(20, 20), QPoint(40, 0));
    }
    ASSERT_EQ(drags, 2);
    EXPECT_EQ(made().size(), 1) << made().join(u' ').toStdString();
    ASSERT_EQ(offeredUrls.size(), 1);
    EXPECT_TRUE(offeredUrls.front().toLocalFile().startsWith(temporary.path() + u'/'));
}

TEST_F(DragOutTest, NotFromACaptionOrAHandle) {
    // Each lies over the picture frame; pressing one selects or resizes a
    // caption, which moves the others, so each is placed just before its press.
    const std::array<QWidget*, 2> overFrame{window.controls().caption2,
                                            window.controls().handles[0]};
    for (QWidget* widget : overFrame) {
        widget->setGeometry(300, 100, 24, 24);
        widget->show();
        widget->raise();
        ASSERT_EQ(window.childAt(QPoint(310, 110)), widget);
        pressAndMove(QPoint(310, 110), QPoint(40, 40));
    }
    EXPECT_EQ(drags, 0);
}

}  // namespace
}  // namespace moxilo::app
