// The user's own pictures and the finished picture out, with the real window:
// drops, pastes and keys through Qt's own routing, drags started by real
// pointer input, and what those drags offer.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDeadlineTimer>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QUrl>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "editing/edit_history.h"
#include "moxilo/app/background_tasks.h"
#include "moxilo/export/picture_copy.h"
#include "moxilo/gui_test/wait.h"
#include "moxilo/pictures/picture_stage.h"
#include "moxilo/test_pictures/encoded_picture.h"
#include "moxilo/test_pictures/foreign_offer.h"
#include "picture_io/picture_drag.h"
#include "picture_io/picture_intake.h"
#include "picture_io/picture_output.h"
#include "start/program_wiring.h"
#include "widgets/catalogue_list.h"
#include "widgets/picture_box.h"
#include "widgets/progress_meter.h"
#include "window/main_window.h"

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
        intake.openFile(path);
        settle();
    }

    // A file of one colour in the test's folder.
    [[nodiscard]] QString pictureFile(const QString& name, QRgb colour) const {
        const QString path = folder.filePath(name);
        EXPECT_TRUE(filled(colour).save(path));
        return path;
    }

    BackgroundTasks tasks;  // outlives the window, as the program's does
    MainWindow window;      // its catalogue site answers no load
    PictureIntake& intake = [this]() -> PictureIntake& {
        wireProgram(window, catalogue::Site("http://127.0.0.1:1"), tasks);
        return *window.findChild<PictureIntake*>();
    }();
    PictureOutput& output = *window.findChild<PictureOutput*>();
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
    QSignalSpy shown(&intake, &PictureIntake::pictureShown);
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
    EXPECT_EQ(output.pictureName(), u"我的图");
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
    const std::string reason = "不是 PNG、JPEG、GIF、BMP 或 WebP 图片";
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
    const QImage finished = output.finishedPicture();
    window.controls().copyButton->click();
    window.controls().caption1TextBox->clear();
    box()->setPicture(filled(qRgb(1, 2, 3)));
    intake.paste();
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
        intake.openFile(green);
        EXPECT_TRUE(box()->picture().isNull());
        settle();
        EXPECT_EQ(shownColour(), qRgb(0, 255, 0));
    }
    {
        SCOPED_TRACE("a failing read overtaken by a good one says nothing");
        intake.openFile(folder.filePath(QStringLiteral("missing.png")));
        intake.openFile(blue);
        settle();
        EXPECT_EQ(shownColour(), qRgb(0, 0, 255));
        EXPECT_EQ(progressText(), QString());
    }
    {
        SCOPED_TRACE("a good read overtaken by a failing one leaves the box and says why");
        intake.openFile(green);
        intake.openFile(folder.filePath(QStringLiteral("missing.png")));
        settle();
        EXPECT_EQ(shownColour(), qRgb(0, 0, 255));
        EXPECT_TRUE(progressText().startsWith(QStringLiteral("打开失败：")))
            << progressText().toStdString();
    }
    {
        SCOPED_TRACE("a face click stops the read on its way");
        QSignalSpy shown(&intake, &PictureIntake::pictureShown);
        intake.openFile(green);
        intake.stopReading();
        settle();
        EXPECT_EQ(shownColour(), qRgb(0, 0, 255));
        EXPECT_EQ(shown.count(), 0);
    }
}

TEST_F(PictureActionsTest, NameIsTheSelectedFacesTitleElseTheDefault) {
    EXPECT_EQ(output.pictureName(), u"表情");
    auto* list = window.controls().catalogueList;
    list->mutableCatalogue().appendRows({{u"101", u"熊猫/头?"}});
    list->selectRow(0);
    EXPECT_EQ(output.pictureName(), u"熊猫_头");
    // A face shown by the previewer is not one of ours: the title still names it.
    box()->setPicture(filled(qRgb(1, 2, 3)));
    EXPECT_EQ(output.pictureName(), u"熊猫_头");
}

// A picture comes back from the history with the name it showed with, whichever
// of the stage's watchers hears of it first: a pasted picture stays unnamed
// rather than taking the selected face's title, and the box shows what is on stage.
TEST_F(PictureActionsTest, APictureTakenBackOrRepeatedKeepsTheNameItShowedWith) {
    auto* list = window.controls().catalogueList;
    list->mutableCatalogue().appendRows({{u"101", u"熊猫/头?"}});
    list->selectRow(0);
    exporting::copyToClipboard(filled(qRgb(7, 7, 7)), *QApplication::clipboard());
    intake.paste();
    settle();
    open(pictureFile(QStringLiteral("猫.png"), qRgb(0, 0, 255)));
    QUndoStack& history = window.findChild<EditHistory*>()->mutableStack();
    const auto& stage = *window.findChild<pictures::PictureStage*>();
    struct Step {
        const char* name;
        std::function<void()> take;
        QRgb colour;
        std::u16string pictureName;
    };
    const Step steps[] = {
        {"undo to the pasted picture", [&] { history.undo(); }, qRgb(7, 7, 7), u"表情"},
        {"redo to the file", [&] { history.redo(); }, qRgb(0, 0, 255), u"猫"},
        {"undo again", [&] { history.undo(); }, qRgb(7, 7, 7), u"表情"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.take();
        settle();
        EXPECT_EQ(shownColour(), step.colour);
        EXPECT_EQ(box()->picture(), stage.shown().picture) << "the box shows what is on stage";
        EXPECT_EQ(output.pictureName(), step.pictureName);
    }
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
        list->mutableCatalogue().appendRows(std::move(rows));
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
        SCOPED_TRACE("Page Up follows the previous-page button's enabled state");
        auto* previous = window.controls().previousPageButton;
        QSignalSpy previousClicks(previous, &QPushButton::clicked);
        window.setFocus();
        press(QKeyCombination(Qt::Key_PageUp));
        EXPECT_EQ(previousClicks.count(), 0) << "disabled at start";
        previous->setEnabled(true);
        press(QKeyCombination(Qt::Key_PageUp));
        EXPECT_EQ(previousClicks.count(), 1);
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
    QMenu& menu = *window.findChild<QMenu*>();
    EXPECT_TRUE(gui_test::waitUntil([&] { return menu.isVisible(); }));
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        texts << action->text();
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("打开图片…"), QStringLiteral("粘贴图片"),
                                  QStringLiteral("保存图片…"), QStringLiteral("复制图片"),
                                  QStringLiteral("暂停播放"), QStringLiteral("我的表情…"),
                                  QStringLiteral("撤销"), QStringLiteral("重做")}));
    EXPECT_FALSE(menu.actions()[4]->isEnabled()) << "a still does not play";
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
    ASSERT_TRUE(output.saveTo(path, exporting::PictureFileFormat::png));
    EXPECT_EQ(QImage(path + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32), copied);

    EXPECT_FALSE(output.saveTo(folder.filePath(QStringLiteral("missing/out.png")),
                               exporting::PictureFileFormat::png));
    EXPECT_TRUE(progressText().startsWith(QStringLiteral("保存失败：")))
        << progressText().toStdString();
}

// Plays the user in the modal windows a call opens: each step runs from their
// own event loops once it can act. A modal window left over when the steps are
// done is dismissed (a message box counted as a question), so none waits for
// ever.
class ModalUser {
public:
    // Acts and returns true, or returns false while the window it needs is not shown.
    using Step = std::function<bool()>;

    explicit ModalUser(std::deque<Step> steps) : steps_(std::move(steps)) { tick(); }

    // A visible top-level window of that kind.
    template <typename Window>
    [[nodiscard]] static Window* shown() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<Window*>(widget); window && window->isVisible()) {
                return window;
            }
        }
        return nullptr;
    }

    [[nodiscard]] bool allStepsTaken() const { return steps_.empty() && !stuck_; }
    // The text of every message box shown after the steps were done.
    [[nodiscard]] const QStringList& unexpectedQuestions() const { return unexpected_; }

private:
    void tick() {
        // Scheduled before acting: an action may run a modal loop of its own
        // (a question), from which the next steps go on.
        QTimer::singleShot(kTick, &alive_, [this] { tick(); });
        if (!steps_.empty()) {
            Step step = std::move(steps_.front());
            steps_.pop_front();
            if (step()) {
                waiting_ = QDeadlineTimer(kStepBound);
            } else if (waiting_.hasExpired()) {
                stuck_ = true;  // the rest is dropped; whatever is open is dismissed
                steps_.clear();
            } else {
                steps_.push_front(std::move(step));
            }
            return;
        }
        if (auto* box = shown<QMessageBox>()) {
            unexpected_ << box->text();
            box->reject();
        } else if (auto* dialog = shown<QFileDialog>()) {
            dialog->reject();
        }
    }

    static constexpr std::chrono::milliseconds kTick{10};
    static constexpr std::chrono::seconds kStepBound{10};
    std::deque<Step> steps_;
    QDeadlineTimer waiting_{kStepBound};
    bool stuck_ = false;
    QStringList unexpected_;
    QObject alive_;  // ends the ticks with this
};

struct SaveCase {
    const char* name;
    const char* existing;  // a file in the folder before the save, or null
    int filter;            // 0 PNG, 1 JPEG, 2 BMP
    const char* typed;
    std::vector<QMessageBox::StandardButton> answers;  // each to a question about `existing`
    const char* written;  // the file holding the picture afterwards, or null
};

class SaveDialogTest : public PictureActionsTest, public ::testing::WithParamInterface<SaveCase> {
protected:
    // The save dialog goes to the test's folder; the dialog takes it in from
    // its event loop, before a name is typed.
    ModalUser::Step openFolder() {
        return [this] {
            auto* dialog = ModalUser::shown<QFileDialog>();
            if (dialog != nullptr) {
                dialog->setDirectory(folder.path());
            }
            return dialog != nullptr;
        };
    }

    // In the save dialog: the filter chosen as the user chooses it (which
    // rewrites a typed extension, so first), then the name typed and accepted.
    static ModalUser::Step chooseAndType(int filter, const QString& typed) {
        return [filter, typed] {
            auto* dialog = ModalUser::shown<QFileDialog>();
            if (dialog == nullptr) {
                return false;
            }
            QComboBox* filters = nullptr;
            for (auto* combo : dialog->findChildren<QComboBox*>()) {
                if (combo->count() > 0 && combo->itemText(0) == dialog->nameFilters().front()) {
                    filters = combo;
                }
            }
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (filters == nullptr || name == nullptr) {
                ADD_FAILURE() << "the dialog has no filter list or name box";
                return false;
            }
            for (int press = 0; press < filter && filters->currentIndex() < filter; ++press) {
                QTest::keyClick(filters, Qt::Key_Down);
            }
            EXPECT_EQ(filters->currentIndex(), filter);
            name->clear();
            QTest::keyClicks(name, typed);
            if (name->completer() != nullptr) {
                name->completer()->popup()->hide();
            }
            QTest::keyClick(name, Qt::Key_Return);
            return true;
        };
    }

    ModalUser::Step answer(QMessageBox::StandardButton button) {
        return [this, button] {
            auto* box = ModalUser::shown<QMessageBox>();
            if (box == nullptr) {
                return false;
            }
            questions << box->text();
            box->button(button)->click();
            return true;
        };
    }

    QStringList questions;
};

// Whatever name is typed, no file is replaced without the question, and the
// question is asked once, about the file that is written.
TEST_P(SaveDialogTest, NoFileIsReplacedUnasked) {
    const SaveCase& row = GetParam();
    const QByteArray old("old bytes");
    if (row.existing != nullptr) {
        QFile file(folder.filePath(QString::fromUtf8(row.existing)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
    }
    std::deque<ModalUser::Step> steps{openFolder(),
                                      chooseAndType(row.filter, QString::fromUtf8(row.typed))};
    for (const QMessageBox::StandardButton button : row.answers) {
        steps.push_back(answer(button));
    }
    ModalUser user(std::move(steps));
    output.saveWithDialog();

    EXPECT_TRUE(user.allStepsTaken()) << "a question was not asked";
    EXPECT_EQ(user.unexpectedQuestions().join(u'|').toStdString(), "");
    ASSERT_EQ(questions.size(), static_cast<qsizetype>(row.answers.size()));
    for (const QString& question : questions) {
        EXPECT_TRUE(question.contains(QString::fromUtf8(row.existing))) << question.toStdString();
    }
    QStringList expected;
    for (const char* name : {row.existing, row.written}) {
        if (name != nullptr && !expected.contains(QString::fromUtf8(name))) {
            expected << QString::fromUtf8(name);
        }
    }
    expected.sort();
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).join(u' ').toStdString(),
              expected.join(u' ').toStdString());
    if (row.existing != nullptr &&
        (row.written == nullptr || std::strcmp(row.existing, row.written) != 0)) {
        QFile kept(folder.filePath(QString::fromUtf8(row.existing)));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), old);
    }
    if (row.written != nullptr) {
        const QImage saved(folder.filePath(QString::fromUtf8(row.written)));
        EXPECT_EQ(saved.size(), QSize(280, 220)) << "the picture was not written";
        const char* format = row.filter == 1 ? "jpeg" : row.filter == 2 ? "bmp" : "png";
        EXPECT_EQ(QImageReader(folder.filePath(QString::fromUtf8(row.written))).format(),
                  QByteArray(format));
    }
}

using Answers = std::vector<QMessageBox::StandardButton>;

INSTANTIATE_TEST_SUITE_P(
    Names, SaveDialogTest,
    ::testing::Values(
        SaveCase{"NoExtensionOverAPngRefused", "photo.png", 0, "photo", Answers{QMessageBox::No},
                 nullptr},
        SaveCase{"NoExtensionOverAPngReplaced", "photo.png", 0, "photo", Answers{QMessageBox::Yes},
                 "photo.png"},
        SaveCase{"OtherExtensionOverItsPngRefused", "a.gif.png", 0, "a.gif",
                 Answers{QMessageBox::No}, nullptr},
        SaveCase{"OtherExtensionOverItsPngReplaced", "a.gif.png", 0, "a.gif",
                 Answers{QMessageBox::Yes}, "a.gif.png"},
        SaveCase{"NoExtensionOverAJpegReplaced", "photo.jpg", 1, "photo", Answers{QMessageBox::Yes},
                 "photo.jpg"},
        SaveCase{"NoExtensionOverABmpRefused", "photo.bmp", 2, "photo", Answers{QMessageBox::No},
                 nullptr},
        SaveCase{"OtherExtensionOverItsBmpRefused", "a.gif.bmp", 2, "a.gif",
                 Answers{QMessageBox::No}, nullptr},
        SaveCase{"TypedExtensionAskedOnce", "photo.png", 0, "photo.png", Answers{QMessageBox::Yes},
                 "photo.png"},
        SaveCase{"NewNameNotAsked", nullptr, 0, "photo", Answers{}, "photo.png"},
        SaveCase{"NewOtherExtensionNotAsked", nullptr, 0, "a.gif", Answers{}, "a.gif.png"},
        SaveCase{"AnotherFormatsFileNotAsked", "photo.png", 1, "photo", Answers{}, "photo.jpg"}),
    [](const auto& param) { return std::string(param.param.name); });

class DragOutTest : public PictureActionsTest {
protected:
    DragOutTest() {
        box()->setPicture(filled(qRgb(250, 200, 0)));
        connect();
    }

    void connect() {
        QObject::connect(window.findChild<PictureDrag*>(), &PictureDrag::dragStarted,
                         [this](const QMimeData& offered) {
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
    const QImage finished = output.finishedPicture();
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

// What befalls the drag folder between two drags while the program runs.
struct FolderFate {
    const char* name;
    void (*befall)(const QString& folder, const QString& elsewhere);
};

class DragFolderFateTest : public DragFolderTest, public ::testing::WithParamInterface<FolderFate> {
protected:
    void drag() { pressAndMove(frame()->geometry().topLeft() + QPoint(20, 20), QPoint(40, 0)); }

    // The folder holding the last dragged file's own folder.
    [[nodiscard]] QString dragFolder() const {
        return offeredUrls.size() == 1
                   ? QFileInfo(QFileInfo(offeredUrls.front().toLocalFile()).absolutePath())
                         .absolutePath()
                   : QString();
    }
};

// What is at `path`, as listed through it.
std::string seenAt(const QString& path) {
    return QFileInfo(path).exists() ? QDir(path)
                                          .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                                          .join(u' ')
                                          .toStdString()
                                    : "(nothing)";
}

// A folder gone, or something else in its place, is not the program's any more:
// nothing is made, written or removed there, and the next drag gets a new
// private folder.
TEST_P(DragFolderFateTest, ANewPrivateFolderIsMadeAndTheOldPathLeftAlone) {
    drag();
    const QString old = dragFolder();
    ASSERT_FALSE(old.isEmpty());
    const QString elsewhere = folder.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkdir(elsewhere));
    ASSERT_TRUE(QFile(elsewhere + QStringLiteral("/keep.txt")).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QDir(old).removeRecursively());
    GetParam().befall(old, elsewhere);
    const std::string left = seenAt(old);

    drag();
    ASSERT_EQ(drags, 2);
    const QString made = dragFolder();
    ASSERT_FALSE(made.isEmpty()) << "the drag offered no file";
    EXPECT_NE(made.toStdString(), old.toStdString());
    EXPECT_TRUE(made.startsWith(temporary.path() + u'/')) << made.toStdString();
    const QFileInfo madeInfo(made);
    EXPECT_TRUE(madeInfo.isDir() && !madeInfo.isSymLink());
    EXPECT_EQ(madeInfo.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(seenAt(old), left);

    delete &output;  // as at the program's end
    EXPECT_EQ(seenAt(old), left);
    EXPECT_FALSE(QFileInfo::exists(made)) << "the new folder goes with the program";
}

INSTANTIATE_TEST_SUITE_P(
    Fates, DragFolderFateTest,
    ::testing::Values(FolderFate{"Removed", [](const QString&, const QString&) {}},
                      FolderFate{"ALinkInItsPlace",
                                 [](const QString& folder, const QString& elsewhere) {
                                     ASSERT_TRUE(QFile::link(elsewhere, folder));
                                 }},
                      FolderFate{"AFileInItsPlace",
                                 [](const QString& folder, const QString&) {
                                     ASSERT_TRUE(QFile(folder).open(QIODevice::WriteOnly));
                                 }},
                      FolderFate{"AnOpenFolderInItsPlace",
                                 [](const QString& folder, const QString&) {
                                     ASSERT_TRUE(QDir().mkdir(folder));
                                     ASSERT_TRUE(QFile::setPermissions(
                                         folder, QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ReadGroup |
                                                     QFile::WriteGroup | QFile::ExeGroup |
                                                     QFile::ReadOther | QFile::WriteOther |
                                                     QFile::ExeOther));
                                 }}),
    [](const auto& param) { return std::string(param.param.name); });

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
