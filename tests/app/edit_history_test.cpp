// Undo and redo with the real window: every kind of step through its real
// control, merging of typing and arrow runs, the keys and the menu entries.

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "editing/caption_looks.h"
#include "editing/caption_state.h"
#include "editing/caption_styling.h"
#include "editing/edit_history.h"
#include "moxilo/app/background_tasks.h"
#include "moxilo/gui_test/wait.h"
#include "picture_io/picture_intake.h"
#include "start/program_wiring.h"
#include "widgets/colour_picker.h"
#include "widgets/picture_box.h"
#include "widgets/transparent_label.h"
#include "widgets/up_down_control.h"
#include "window/main_window.h"

namespace moxilo::app {
namespace {

// Public: the table of steps below drives the window through it.
class EditHistoryTest : public ::testing::Test {
public:
    EditHistoryTest() {
        wireProgram(window, catalogue::Site("http://127.0.0.1:1"), tasks);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    [[nodiscard]] const MainWindowControls& controls() const { return window.controls(); }
    [[nodiscard]] QAction& entry(const char* text) const {
        for (QAction* action : window.findChild<QMenu*>(QStringLiteral("pictureMenu"))->actions()) {
            if (action->text().startsWith(QString::fromUtf8(text))) {
                return *action;
            }
        }
        std::abort();
    }

    // Everything a step may change, controls included, in one comparable text.
    [[nodiscard]] QString state() const {
        QString described;
        for (const auto& [caption, box, picker] :
             {std::tuple{controls().caption1, controls().caption1TextBox,
                         controls().caption1ColourPicker},
              std::tuple{controls().caption2, controls().caption2TextBox,
                         controls().caption2ColourPicker}}) {
            const captions::CaptionLook& look = caption->look();
            QDebug(&described) << caption->text() << box->text() << caption->textColour()
                               << picker->colour() << caption->fontHeight()
                               << caption->font().weight() << caption->geometry()
                               << look.outlineColour << look.outlineWidth << look.shadow
                               << look.fontFamily;
        }
        // A picture taken back is read again: its pixels tell it, not its buffer.
        const QImage& picture = controls().pictureBox->picture();
        QDebug(&described) << controls().boldCheckBox->isChecked() << picture.size()
                           << (picture.isNull() ? 0 : picture.pixel(0, 0));
        return described;
    }

    // Presses at `from`, moves to `to` and releases, in window coordinates.
    void drag(QWidget* pressed, QPoint from, QPoint to) {
        const auto local = [&](QPoint point) {
            return pressed->mapFromGlobal(window.mapToGlobal(point));
        };
        QTest::mousePress(pressed, Qt::LeftButton, {}, local(from));
        QTest::mouseMove(pressed, local((from + to) / 2));
        QTest::mouseMove(pressed, local(to));
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, local(to));
    }

    void typeInto(QLineEdit* box, const QString& text) {
        box->setFocus();
        for (const QChar character : text) {
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(character),
                                Qt::NoModifier);
        }
    }

    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* target =
            QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, key, modifiers);
    }

    // Opens a picture of one colour as the user's file.
    void showPicture(QRgb colour) {
        const QString path = folder.filePath(QString::number(colour, 16) + QStringLiteral(".png"));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(path));
        window.findChild<PictureIntake*>()->openFile(path);
        ASSERT_TRUE(gui_test::waitUntil([this] { return tasks.running() == 0; }));
        QCoreApplication::sendPostedEvents();
    }

    // A right click on caption 2 aims its menu, which is closed again.
    QMenu* aimAtCaption2() {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4),
                                controls().caption2->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(controls().caption2, &event);
        auto* menu = window.findChild<QMenu*>(QStringLiteral("captionMenu"));
        menu->hide();
        return menu;
    }

    // Caption 2's menu entry `text`, chosen after a right click on it.
    void pickForCaption2(const char* text) {
        QMenu* menu = aimAtCaption2();
        const std::function<QAction*(const QMenu&)> find = [&](const QMenu& within) -> QAction* {
            for (QAction* action : within.actions()) {
                if (action->text() == QString::fromUtf8(text)) {
                    return action;
                }
                if (action->menu() != nullptr) {
                    if (QAction* inner = find(*action->menu())) {
                        return inner;
                    }
                }
            }
            return nullptr;
        };
        find(*menu)->trigger();
    }

    [[nodiscard]] QUndoStack& stack() { return window.findChild<EditHistory*>()->mutableStack(); }

    BackgroundTasks tasks;
    MainWindow window;
    QTemporaryDir folder;
};

struct StepCase {
    const char* label;
    const char* name;  // as the undo entry names it
    std::function<void(EditHistoryTest&)> take;
};

class EveryStepTest : public EditHistoryTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(EveryStepTest, UndoBringsBackTheStateBeforeAndRedoTheStateAfter) {
    controls().caption2TextBox->setText(QStringLiteral("表情"));
    showPicture(qRgb(1, 2, 3));
    const int steps = stack().count();
    const QString before = state();
    GetParam().take(*this);
    const QString after = state();
    ASSERT_NE(after, before);
    EXPECT_EQ(stack().count(), steps + 1) << "one step";
    EXPECT_EQ(entry("撤销").text(), QStringLiteral("撤销") + QString::fromUtf8(GetParam().name));

    entry("撤销").trigger();
    // A picture comes back read again on a worker.
    EXPECT_TRUE(gui_test::waitUntil([&] { return state() == before; })) << state().toStdString();
    EXPECT_EQ(entry("重做").text(), QStringLiteral("重做") + QString::fromUtf8(GetParam().name));
    entry("重做").trigger();
    EXPECT_TRUE(gui_test::waitUntil([&] { return state() == after; })) << state().toStdString();
    EXPECT_EQ(stack().count(), steps + 1) << "taking back and repeating records nothing";
}

// Both captions' states, read as the history reads them, come back exactly, and
// no control is clicked or spun to bring them back.
TEST_P(EveryStepTest, UndoAndRedoSetTheCaptionStatesWithoutClickingOrSpinningAControl) {
    controls().caption2TextBox->setText(QStringLiteral("表情"));
    showPicture(qRgb(1, 2, 3));
    const auto states = [this] {
        const std::array<StyledCaption, 2> captions = styledCaptions(controls());
        return std::array{captionStateOf(captions[0], *controls().boldCheckBox),
                          captionStateOf(captions[1], *controls().boldCheckBox)};
    };
    const auto before = states();
    GetParam().take(*this);
    const auto after = states();
    QSignalSpy clicked(controls().boldCheckBox, &QCheckBox::clicked);
    QSignalSpy arrows1(controls().caption1SizeSpinner, &UpDownControl::arrowPressed);
    QSignalSpy arrows2(controls().caption2SizeSpinner, &UpDownControl::arrowPressed);

    entry("撤销").trigger();
    EXPECT_TRUE(gui_test::waitUntil([&] { return states() == before; }));
    entry("重做").trigger();
    EXPECT_TRUE(gui_test::waitUntil([&] { return states() == after; }));
    EXPECT_EQ(clicked.size(), 0);
    EXPECT_EQ(arrows1.size() + arrows2.size(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, EveryStepTest,
    ::testing::Values(
        StepCase{"typing", "输入文字",
                 [](EditHistoryTest& test) {
                     test.typeInto(test.controls().caption1TextBox, QStringLiteral("你好呀"));
                 }},
        StepCase{"colour", "文字颜色",
                 [](EditHistoryTest& test) {
                     test.controls().caption2ColourPicker->choose(QColor(255, 0, 0));
                 }},
        StepCase{"size", "字号",
                 [](EditHistoryTest& test) {
                     QTest::mouseClick(test.controls().caption2SizeSpinner->findChild<QToolButton*>(
                                           QStringLiteral("up")),
                                       Qt::LeftButton);
                 }},
        StepCase{"bold", "加粗",
                 [](EditHistoryTest& test) {
                     QTest::mouseClick(test.controls().boldCheckBox, Qt::LeftButton);
                 }},
        StepCase{"mouse move", "移动",
                 [](EditHistoryTest& test) {
                     test.drag(test.controls().caption2, {240, 229}, {200, 180});
                 }},
        StepCase{"handle resize", "调整大小",
                 [](EditHistoryTest& test) {
                     QTest::mouseClick(test.controls().caption2, Qt::LeftButton, {}, QPoint(2, 2));
                     QWidget* handle = test.controls().handle(captions::HandleId::BottomRight);
                     const QPoint from = handle->geometry().center();
                     test.drag(handle, from, from + QPoint(20, 10));
                 }},
        StepCase{"a run of arrow keys", "移动",
                 [](EditHistoryTest& test) {
                     QTest::mouseClick(test.controls().caption2, Qt::LeftButton, {}, QPoint(2, 2));
                     for (int press = 0; press < 3; ++press) {
                         test.pressKey(Qt::Key_Right);
                     }
                 }},
        StepCase{"outline", "描边粗细",
                 [](EditHistoryTest& test) { test.pickForCaption2("4 像素"); }},
        StepCase{"shadow", "阴影", [](EditHistoryTest& test) { test.pickForCaption2("阴影"); }},
        StepCase{"font", "字体",
                 [](EditHistoryTest& test) {
                     test.aimAtCaption2();
                     test.window.findChild<CaptionLooks*>()->setFontFamily(
                         QStringLiteral("DejaVu Serif"));
                 }},
        StepCase{"preset", "表情包样式",
                 [](EditHistoryTest& test) { test.pickForCaption2("表情包样式"); }},
        StepCase{"picture", "更换图片",
                 [](EditHistoryTest& test) { test.showPicture(qRgb(9, 9, 9)); }}),
    [](const auto& tested) {
        std::string name;
        for (const char* each = tested.param.label; *each != '\0'; ++each) {
            if (std::isalnum(static_cast<unsigned char>(*each)) != 0) {
                name += *each;
            }
        }
        return name;
    });

TEST_F(EditHistoryTest, TypingIsOneStepUntilTheFocusLeavesAndArrowRunsUntilAPress) {
    typeInto(controls().caption1TextBox, QStringLiteral("ab"));
    typeInto(controls().caption1TextBox, QStringLiteral("c"));
    EXPECT_EQ(stack().count(), 1);
    typeInto(controls().caption2TextBox, QStringLiteral("x"));
    typeInto(controls().caption1TextBox, QStringLiteral("d"));
    EXPECT_EQ(stack().count(), 3) << "the focus left box 1 between";
    entry("撤销").trigger();
    EXPECT_EQ(controls().caption1->text(), QStringLiteral("abc"));

    const QRect start = controls().caption2->geometry();
    QTest::mouseClick(controls().caption2, Qt::LeftButton, {}, QPoint(2, 2));
    pressKey(Qt::Key_Right);
    pressKey(Qt::Key_Right);
    const QRect afterFirstRun = controls().caption2->geometry();
    QTest::mouseClick(controls().caption2, Qt::LeftButton, {}, QPoint(2, 2));
    pressKey(Qt::Key_Down);
    entry("撤销").trigger();
    EXPECT_EQ(controls().caption2->geometry(), afterFirstRun);
    entry("撤销").trigger();
    EXPECT_EQ(controls().caption2->geometry(), start);
}

TEST_F(EditHistoryTest, KeysUndoAndRedoUnlessAnEditBoxUsesThem) {
    controls().caption2ColourPicker->choose(QColor(0, 0, 255));
    typeInto(controls().caption1TextBox, QStringLiteral("abc"));
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(controls().caption1TextBox->text(), QString()) << "the box's own undo";
    EXPECT_EQ(controls().caption2->textColour(), QColor(0, 0, 255)) << "no window step taken back";

    window.setFocus();
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(controls().caption2->textColour(), QColor(Qt::black));
    EXPECT_FALSE(entry("撤销").isEnabled());
    pressKey(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(controls().caption2->textColour(), QColor(0, 0, 255));
    pressKey(Qt::Key_Z, Qt::ControlModifier);
    pressKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(controls().caption2->textColour(), QColor(0, 0, 255));
}

TEST_F(EditHistoryTest, ChangesThatChangeNothingAreNoSteps) {
    pickForCaption2("表情包样式");
    pickForCaption2("3 像素");
    pickForCaption2("表情包样式");
    controls().caption2ColourPicker->choose(Qt::white);
    EXPECT_EQ(stack().count(), 1);
}

TEST_F(EditHistoryTest, MenuEntriesAreDisabledWithNothingToTakeBackAndNameTheStep) {
    EXPECT_FALSE(entry("撤销").isEnabled());
    EXPECT_FALSE(entry("重做").isEnabled());
    EXPECT_EQ(entry("撤销").text(), QStringLiteral("撤销"));
    QTest::mouseClick(controls().boldCheckBox, Qt::LeftButton);
    EXPECT_TRUE(entry("撤销").isEnabled());
    EXPECT_EQ(entry("撤销").text(), QStringLiteral("撤销加粗"));
    EXPECT_FALSE(entry("重做").isEnabled());
    entry("撤销").trigger();
    EXPECT_FALSE(entry("撤销").isEnabled());
    EXPECT_EQ(entry("撤销").text(), QStringLiteral("撤销"));
    EXPECT_TRUE(entry("重做").isEnabled());
    EXPECT_EQ(entry("重做").text(), QStringLiteral("重做加粗"));
}

// The box was unticked without a click, which is no step: taking back the bold
// step finds it as the step wants it and leaves it so, and repeating ticks it.
TEST_F(EditHistoryTest, TakingBackBoldLeavesABoxThatIsAlreadyAsTheStepWants) {
    QTest::mouseClick(controls().boldCheckBox, Qt::LeftButton);
    controls().boldCheckBox->setChecked(false);
    entry("撤销").trigger();
    EXPECT_FALSE(controls().boldCheckBox->isChecked());
    EXPECT_EQ(controls().caption1->font().weight(), QFont::Normal);
    entry("重做").trigger();
    EXPECT_TRUE(controls().boldCheckBox->isChecked());
    for (const TransparentLabel* caption : {controls().caption1, controls().caption2}) {
        EXPECT_EQ(caption->font().weight(), QFont::Bold);
    }
}

// Pictures are kept as the bytes they were read from, not as their pixels, and come
// back from them.
TEST_F(EditHistoryTest, HistoryKeepsTheLatestHundredStepsAndPicturesAsTheirBytes) {
    showPicture(qRgb(1, 1, 1));
    const QImage first = controls().pictureBox->picture();
    for (int step = 0; step < EditHistory::kStepLimit + 5; ++step) {
        QTest::mouseClick(controls().boldCheckBox, Qt::LeftButton);
    }
    EXPECT_EQ(stack().count(), EditHistory::kStepLimit);
    showPicture(qRgb(2, 2, 2));
    const auto fileSize = [this](QRgb colour) {
        return QFileInfo(folder.filePath(QString::number(colour, 16) + QStringLiteral(".png")))
            .size();
    };
    const auto& history = *window.findChild<EditHistory*>();
    EXPECT_EQ(history.pictureBytesKept(), fileSize(qRgb(1, 1, 1)) + fileSize(qRgb(2, 2, 2)));
    entry("撤销").trigger();
    EXPECT_TRUE(gui_test::waitUntil([&] { return controls().pictureBox->picture() == first; }));
}

// Photos opened one after another: what the history holds of them, its kept
// pictures and the full-size photos it keeps alive, stays within its budget
// plus one photo, however many steps follow.
TEST_F(EditHistoryTest, PictureStepsPastTheBudgetKeepNoFullSizePhotos) {
    constexpr int kWidth = 4000;
    constexpr int kHeight = 3000;
    constexpr qint64 kPhotoPixelBytes = qint64{kWidth} * kHeight * 4;
    // One buffer of pixels under every photo; each photo tells when its last
    // holder lets go, so the full-size photos held can be counted.
    std::vector<uchar> pixels(static_cast<std::size_t>(kPhotoPixelBytes), 0x80);
    int photosAlive = 0;
    const auto released = [](void* alive) { --*static_cast<int*>(alive); };
    auto& history = *window.findChild<EditHistory*>();
    const QByteArray photoFile(6'000'000, 'j');  // what a 4000 x 3000 JPEG takes
    qint64 peak = 0;
    for (int step = 0; step < 100; ++step) {
        {
            pictures::ShownPicture photo;
            photo.picture = QImage(pixels.data(), kWidth, kHeight, QImage::Format_RGB32, released,
                                   &photosAlive);
            ++photosAlive;
            photo.bytes = photoFile;
            history.recordPicture(photo, QStringLiteral("photo"));
        }
        peak = std::max(peak, history.pictureBytesKept() + photosAlive * kPhotoPixelBytes);
    }
    EXPECT_LE(peak, EditHistory::kPictureBytesLimit + kPhotoPixelBytes);
    EXPECT_EQ(stack().count(), EditHistory::kStepLimit);
    history.recordPicture({}, {});
    stack().clear();  // lets go of every photo while their pixels are still there
    EXPECT_EQ(photosAlive, 0);
}

}  // namespace
}  // namespace moxilo::app
