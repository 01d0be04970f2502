// A caption's own menu with the real window: right clicks, the entries'
// effects on the screen and in the copy, and hostile looks.

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "editing/caption_looks.h"
#include "editing/edit_history.h"
#include "moxilo/app/background_tasks.h"
#include "moxilo/gui_test/wait.h"
#include "picture_io/picture_output.h"
#include "start/program_wiring.h"
#include "widgets/colour_picker.h"
#include "widgets/picture_box.h"
#include "widgets/transparent_label.h"
#include "window/main_window.h"

namespace moxilo::app {
namespace {

// The uniform picture colour; the white and dark tests below are set well away from it, so neither
// picks up the background.
constexpr QRgb kGrey = qRgb(128, 128, 128);

bool isWhite(QRgb pixel) {
    // A threshold rather than exact white lets antialiased letter pixels count.
    return qRed(pixel) > 235 && qGreen(pixel) > 235 && qBlue(pixel) > 235;
}

// Well below the grey picture: the ring, even where it is antialiased.
bool isDark(QRgb pixel) {
    return qRed(pixel) < 80 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

// The box of the pixels inside `area` that `test` picks.
std::optional<QRect> boxOf(const QImage& picture, const QRect& area,
                           const std::function<bool(QRgb)>& test) {
    // Grows one rectangle over every matching pixel; it stays empty (nullopt) if none match.
    std::optional<QRect> box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (test(picture.pixel(x, y))) {
                box = box ? box->united(QRect(x, y, 1, 1)) : QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

// Every entry of `menu` and its submenus, found by its text.
QAction* entry(const QMenu& menu, const QString& text) {
    // Depth-first through submenus, returning the first action whose text matches, or null.
    for (QAction* action : menu.actions()) {
        if (action->text() == text) {
            return action;
        }
        if (action->menu() != nullptr) {
            if (QAction* inner = entry(*action->menu(), text)) {
                return inner;
            }
        }
    }
    return nullptr;
}

// Runs `answer` on the next modal dialog of type `Dialog`, once it shows.
template <typename Dialog>
void answerNextDialog(std::function<void(Dialog&)> answer) {
    // The dialog's exec() blocks the caller, so the answer is queued with a zero timer and runs
    // inside the dialog's own event loop. There it polls until the modal dialog is active. The
    // ASSERT ends only this lambda.
    QTimer::singleShot(0, [answer = std::move(answer)] {
        Dialog* dialog = nullptr;
        const bool shown = gui_test::waitUntil([&dialog] {
            dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            return dialog != nullptr;
        });
        ASSERT_TRUE(shown);
        answer(*dialog);
    });
}

class CaptionMenuTest : public ::testing::Test {
protected:
    CaptionMenuTest() {
        // The grey picture has a known size, 280 x 220, so copies have known bounds and any ink
        // comes from the captions. Activation is awaited because menus and modal dialogs need an
        // active window.
        wireProgram(window, catalogue::Site("http://127.0.0.1:1"), tasks);
        QImage grey(280, 220, QImage::Format_RGB32);
        grey.fill(kGrey);
        controls().pictureBox->setPicture(grey);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    ~CaptionMenuTest() override {
        // Hides any popup still open, so no menu outlives the window it belongs to.
        for (QMenu* menu : window.findChildren<QMenu*>()) {
            menu->hide();
        }
    }
    CaptionMenuTest(const CaptionMenuTest&) = delete;
    CaptionMenuTest& operator=(const CaptionMenuTest&) = delete;

    [[nodiscard]] const MainWindowControls& controls() const { return window.controls(); }
    [[nodiscard]] QMenu& menu(const char* name) const {
        // Looks the menu up by object name and dereferences the result, so the name must exist.
        return *window.findChild<QMenu*>(QString::fromLatin1(name));
    }

    // A right click as the window system reports one: the context-menu request.
    static void rightClick(QWidget* target, QPoint at = QPoint(4, 4)) {
        // The event carries both the local point and its global equivalent, as the window system
        // supplies both for a context-menu request.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
    }

    // Opens caption 2's menu and picks the entry named `text`.
    void pickForCaption2(const QString& text) {
        rightClick(controls().caption2);
        QAction* picked = entry(menu("captionMenu"), text);
        ASSERT_NE(picked, nullptr) << text.toStdString();
        // The menu is hidden before the trigger, so a dialog the entry opens does not appear over
        // an open popup.
        menu("captionMenu").hide();
        picked->trigger();
    }

    // Caption 2's area inside the finished picture.
    [[nodiscard]] QRect caption2Area() const {
        // Moves caption 2's window geometry into picture coordinates by subtracting the picture
        // frame's top-left.
        return controls().caption2->geometry().translated(
            -controls().pictureFrame->geometry().topLeft());
    }

    [[nodiscard]] QImage copied() const {
        // Both the clipboard image and the screen grab are converted to RGB32, so they compare
        // pixel for pixel.
        window.findChild<PictureOutput*>()->copy();
        return QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    }
    // Caption 2 in the copy, without the handles around it.
    [[nodiscard]] QImage copiedCaption2() const { return copied().copy(caption2Area()); }
    [[nodiscard]] QImage screen() {
        return window.grab(controls().pictureFrame->geometry())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    BackgroundTasks tasks;
    MainWindow window;
};

TEST_F(CaptionMenuTest, RightClickOnACaptionSelectsItAndOpensItsMenuElsewhereThePictures) {
    const QStringList captionEntries{QStringLiteral("表情包样式"), QStringLiteral("描边颜色…"),
                                     QStringLiteral("描边粗细"),   QStringLiteral("阴影"),
                                     QStringLiteral("字体…"),      QStringLiteral("撤销"),
                                     QStringLiteral("重做")};
    struct Case {
        const char* name;
        // A pointer to member, so one loop body can read either caption from the controls.
        TransparentLabel* MainWindowControls::*caption;
    };
    for (const Case& clicked : {Case{"caption 1", &MainWindowControls::caption1},
                                Case{"caption 2", &MainWindowControls::caption2}}) {
        SCOPED_TRACE(clicked.name);
        TransparentLabel* caption = controls().*clicked.caption;
        rightClick(caption);
        QMenu& captionMenu = menu("captionMenu");
        EXPECT_TRUE(gui_test::waitUntil([&] { return captionMenu.isVisible(); }));
        EXPECT_FALSE(menu("pictureMenu").isVisible());
        QStringList texts;
        for (const QAction* action : captionMenu.actions()) {
            texts << action->text();
        }
        EXPECT_EQ(texts, captionEntries);
        // Selected as a press selects: the handles stand around it.
        const QWidget* topLeft = controls().handle(captions::HandleId::TopLeft);
        EXPECT_TRUE(topLeft->isVisible());
        // The top-left handle ends one pixel above and left of the caption's corner.
        EXPECT_EQ(topLeft->geometry().bottomRight() + QPoint(1, 1), caption->pos());
        captionMenu.hide();
    }
    rightClick(controls().pictureBox, QPoint(10, 10));
    EXPECT_TRUE(gui_test::waitUntil([&] { return menu("pictureMenu").isVisible(); }));
    EXPECT_FALSE(menu("captionMenu").isVisible());
}

TEST_F(CaptionMenuTest, ThePresetDrawsWhiteLettersInADarkRingOnScreenAndInTheCopy) {
    controls().caption2TextBox->setText(QStringLiteral("表情你好"));
    const QRect area = caption2Area();
    // With plain black text, no white pixel exists in caption 2's area before the preset.
    ASSERT_FALSE(boxOf(copied(), area, isWhite)) << "black letters before the preset";

    pickForCaption2(QStringLiteral("表情包样式"));
    EXPECT_EQ(controls().caption2ColourPicker->colour(), QColor(Qt::white));
    EXPECT_EQ(controls().caption2->textColour(), QColor(Qt::white));
    EXPECT_EQ(controls().caption2->look().outlineWidth, 3);
    EXPECT_EQ(controls().caption2->look().outlineColour, QColor(Qt::black));
    // The preset sets caption 2's colour picker, text colour, a 3-pixel black outline; caption 1
    // keeps the default look.
    EXPECT_EQ(controls().caption1->look(), captions::CaptionLook{}) << "caption 1 keeps its look";

    const QImage copy = copied();
    EXPECT_EQ(copy, screen()) << "the copy carries what the screen shows";
    const QMimeData* offer = QApplication::clipboard()->mimeData();
    // The clipboard offers the picture as both PNG and BMP, and each decodes to the same image.
    for (const char* type : {"image/png", "image/bmp"}) {
        SCOPED_TRACE(type);
        EXPECT_EQ(QImage::fromData(offer->data(QString::fromLatin1(type)))
                      .convertToFormat(QImage::Format_RGB32),
                  copy);
    }
    const auto white = boxOf(copy, area, isWhite);
    ASSERT_TRUE(white.has_value());
    // Within 4 pixels right of the last white pixel of each row with white lies the ring.
    for (int y = white->top(); y <= white->bottom(); ++y) {
        // Scans each row from the right for its last white pixel, then checks the next four pixels
        // for the dark ring.
        for (int x = white->right(); x >= white->left(); --x) {
            if (isWhite(copy.pixel(x, y))) {
                const auto ring = boxOf(copy, QRect(x + 1, y, 4, 1), isDark);
                EXPECT_TRUE(ring.has_value()) << "row " << y;
                break;
            }
        }
    }
}

// The caption starts 24 pixels high at the picture's left edge, wrapped from
// its top: a wide outline would be cut at its edges. Choosing the look makes
// room for it, as a resize by hand could, in the step that undoes the look.
TEST_F(CaptionMenuTest, ALookMakesRoomForItsWholeOutlineInTheCopy) {
    struct Case {
        const char* name;
        std::vector<const char*> picks;
    };
    for (const Case& row : {Case{"preset", {"表情包样式"}}, Case{"widest", {"8 像素"}},
                            Case{"widest with shadow", {"8 像素", "阴影"}}}) {
        SCOPED_TRACE(row.name);
        controls().caption2TextBox->setText(QStringLiteral("表情你好"));
        controls().caption2ColourPicker->choose(Qt::white);
        // The geometry and the white letter box are taken before any pick, so undoing can be
        // compared against them.
        const QRect placed = controls().caption2->geometry();
        const QRect letters = *boxOf(copied(), caption2Area(), isWhite);
        QUndoStack& history = window.findChild<EditHistory*>()->mutableStack();
        // The undo stack's position before the picks; each pick must add exactly one step.
        const int steps = history.index();

        for (const char* pick : row.picks) {
            pickForCaption2(QString::fromUtf8(pick));
        }
        const QRect area = caption2Area();
        const QImage copy = copied();
        const auto ring = boxOf(copy, area, isDark);
        ASSERT_TRUE(ring.has_value());
        // Shrinking the area by one pixel on each side requires the whole ring to stay at least
        // one pixel inside the caption's edges.
        EXPECT_TRUE(area.adjusted(1, 1, -1, -1).contains(*ring))
            << "the ring stays clear of the caption's edges";
        EXPECT_TRUE(QRect(QPoint(0, 0), copy.size()).contains(area)) << "within the picture";
        const QRect after = *boxOf(copy, area, isWhite);
        // The same size and top for the white box means the text kept its line breaks and its
        // baseline row.
        EXPECT_EQ(after.size(), letters.size()) << "the letters keep their wrapping";
        EXPECT_EQ(after.top(), letters.top()) << "and their line";
        EXPECT_EQ(history.index(), steps + static_cast<int>(row.picks.size())) << "a step a pick";

        // One undo per pick returns both the box and the look to their defaults, so the room made
        // for the outline belongs to the same step.
        for (std::size_t pick = 0; pick < row.picks.size(); ++pick) {
            history.undo();
        }
        EXPECT_EQ(controls().caption2->geometry(), placed);
        EXPECT_EQ(controls().caption2->look(), captions::CaptionLook{});
    }
}

TEST_F(CaptionMenuTest, OutlineWidthsFromTheMenuWidenTheRingInTheCopy) {
    controls().caption2TextBox->setText(QStringLiteral("表情"));
    controls().caption2ColourPicker->choose(Qt::white);
    struct Case {
        const char* text;
        int width;
    };
    for (const Case& row :
         {Case{"1 像素", 1}, Case{"2 像素", 2}, Case{"3 像素", 3}, Case{"4 像素", 4},
          Case{"6 像素", 6}, Case{"8 像素", 8}, Case{"无", 0}}) {
        SCOPED_TRACE(row.text);
        // Each pass sets the next width over the previous one, and the last pass ("无") sets 0.
        pickForCaption2(QString::fromUtf8(row.text));
        EXPECT_EQ(controls().caption2->look().outlineWidth, row.width);
        rightClick(controls().caption2);
        // Reopening the menu shows the chosen width as the checked entry.
        EXPECT_TRUE(entry(menu("captionMenu"), QString::fromUtf8(row.text))->isChecked());
        menu("captionMenu").hide();
        // The letters move in from the picture's edge to make room for the ring.
        const QImage copy = copied();
        const QRect area = caption2Area();
        const QRect letters = *boxOf(copy, area, isWhite);
        const auto ring = boxOf(copy, area, isDark);
        if (row.width == 0) {
            EXPECT_FALSE(ring.has_value());
            continue;
        }
        ASSERT_TRUE(ring.has_value());
        // The ring reaches `width` beyond the letters on the right (antialiasing aside).
        EXPECT_NEAR(ring->right() - letters.right(), row.width, 1);
    }
}

TEST_F(CaptionMenuTest, AnOutlineColourFromTheDialogShowsAndGivesANoWidthOutlineTwoPixels) {
    controls().caption2TextBox->setText(QStringLiteral("表情"));
    struct Case {
        const char* menuWidth;  // chosen before the colour; null keeps the width
        QColor colour;
        int expectedWidth;
    };
    for (const Case& row :
         {Case{nullptr, QColor(255, 0, 0), 2}, Case{"6 像素", QColor(0, 255, 0), 6},
          Case{"无", QColor(0, 0, 255), 2}}) {
        SCOPED_TRACE(row.colour.name().toStdString());
        if (row.menuWidth != nullptr) {
            pickForCaption2(QString::fromUtf8(row.menuWidth));
        }
        // Answered before picking, because the pick opens the modal dialog and blocks until it
        // closes.
        answerNextDialog<QColorDialog>([&row](QColorDialog& dialog) {
            dialog.setCurrentColor(row.colour);
            dialog.accept();
        });
        pickForCaption2(QStringLiteral("描边颜色…"));
        EXPECT_EQ(controls().caption2->look().outlineColour, row.colour);
        // With no width chosen, or with "无", picking a colour gives a 2-pixel outline; an existing
        // 6-pixel width is kept.
        EXPECT_EQ(controls().caption2->look().outlineWidth, row.expectedWidth);
        // An exact pixel of the chosen colour must appear in the copy, so the outline is actually
        // drawn.
        EXPECT_TRUE(boxOf(copied(), caption2Area(), [&row](QRgb pixel) {
                        return pixel == row.colour.rgb();
                    }).has_value());
    }
    // A cancelled dialog changes nothing.
    const captions::CaptionLook before = controls().caption2->look();
    // Rejecting the dialog leaves the look exactly as it was.
    answerNextDialog<QColorDialog>([](QColorDialog& dialog) { dialog.reject(); });
    pickForCaption2(QStringLiteral("描边颜色…"));
    EXPECT_EQ(controls().caption2->look(), before);
}

TEST_F(CaptionMenuTest, TheShadowFallsBelowAndRightOfTheLetters) {
    controls().caption2TextBox->setText(QStringLiteral("表情"));
    const QRect area = caption2Area();
    const QImage plain = copiedCaption2();
    // The ink box of the plain black letters, used as the reference for where the shadow falls.
    const QRect ink = *boxOf(copied(), area, isDark);

    pickForCaption2(QStringLiteral("阴影"));
    EXPECT_TRUE(controls().caption2->look().shadow);
    const QImage shadowed = copied();
    EXPECT_EQ(shadowed, screen());
    // The test below 120 catches both the letters and the shadow, so the combined box can only
    // grow past the plain letters.
    const auto darkened = boxOf(shadowed, area, [](QRgb pixel) { return qGray(pixel) < 120; });
    ASSERT_TRUE(darkened.has_value());
    EXPECT_GT(darkened->right(), ink.right());
    EXPECT_GT(darkened->bottom(), ink.bottom());
    EXPECT_EQ(darkened->left(), ink.left()) << "nothing falls to the left";

    pickForCaption2(QStringLiteral("阴影"));
    EXPECT_FALSE(controls().caption2->look().shadow);
    // Turning the shadow off again makes the copy pixel-identical to the plain one.
    EXPECT_EQ(copiedCaption2(), plain);
}

TEST_F(CaptionMenuTest, AFontFamilyChosenFromTheListIsDrawnAndCopied) {
    const QStringList choices = fontFamilyChoices();
    ASSERT_FALSE(choices.isEmpty());
    // Families with Chinese characters lead the list.
    for (const QString& chinese : QFontDatabase::families(QFontDatabase::SimplifiedChinese)) {
        // Every Simplified Chinese family must sit at an index below the number of those families,
        // which places them at the front of the list.
        EXPECT_LT(choices.indexOf(chinese),
                  QFontDatabase::families(QFontDatabase::SimplifiedChinese).size());
    }
    // "DejaVu Serif" is used when installed; otherwise the last choice, which is far from the
    // Chinese families at the front.
    const QString family = choices.contains(QStringLiteral("DejaVu Serif"))
                               ? QStringLiteral("DejaVu Serif")
                               : choices.back();
    controls().caption2TextBox->setText(QStringLiteral("Moxilo 表情"));
    const int pixelSize = controls().caption2->font().pixelSize();
    const QImage before = copied();

    answerNextDialog<QInputDialog>([&family](QInputDialog& dialog) {
        dialog.setTextValue(family);
        dialog.accept();
    });
    pickForCaption2(QStringLiteral("字体…"));
    EXPECT_EQ(controls().caption2->look().fontFamily, family);
    // The family changes but the pixel size stays the same, and the copy both differs from before
    // and matches the screen.
    EXPECT_EQ(controls().caption2->font().pixelSize(), pixelSize) << "the size stays";
    const QImage after = copied();
    EXPECT_NE(after, before);
    EXPECT_EQ(after, screen());
}

TEST_F(CaptionMenuTest, HostileLooksStayBoundedAndDrawNothingUnasked) {
    auto& looks = *window.findChild<CaptionLooks*>();
    controls().caption2TextBox->setText(QStringLiteral("表情"));
    {
        SCOPED_TRACE("a font family that is not installed draws the caption's own face");
        const QImage own = copiedCaption2();
        // The right click selects caption 2, so the looks set directly on CaptionLooks afterwards
        // apply to a selected caption.
        rightClick(controls().caption2);
        menu("captionMenu").hide();
        looks.setFontFamily(QStringLiteral("没有这种字体 Gone Sans"));
        EXPECT_EQ(copiedCaption2(), own);
    }
    {
        SCOPED_TRACE("an empty caption with an outline and a shadow draws nothing");
        controls().caption2TextBox->clear();
        looks.setOutlineWidth(captions::kWidestOutline);
        looks.setShadow(true);
        // The box made room for the look; the picture shows through all of it.
        QImage grey(caption2Area().size(), QImage::Format_RGB32);
        grey.fill(kGrey);
        EXPECT_EQ(copiedCaption2(), grey);
    }
    {
        SCOPED_TRACE("the largest size with the widest outline at 1.5x");
        TransparentLabel* caption = controls().caption2;
        // A 4000-pixel height and 2000 characters are rendered into a pixmap at a 1.5 device-pixel
        // ratio; the rendering must keep the pixmap's size, and the copy stays 280 x 220.
        caption->setFontHeight(-4000);
        controls().caption2TextBox->setText(QString(2000, QChar(u'表')));
        QPixmap scaled(caption->size() * 3 / 2);
        scaled.setDevicePixelRatio(1.5);
        scaled.fill(Qt::transparent);
        caption->render(&scaled);
        EXPECT_EQ(scaled.size(), caption->size() * 3 / 2);
        EXPECT_EQ(copied().size(), QSize(280, 220));
    }
}

}  // namespace
}  // namespace moxilo::app
