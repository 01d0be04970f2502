/*
 * Exercises the application's small widgets one at a time: the progress meter's clamping, the
 * period timer, the up/down arrow control, the colour picker, the catalogue list with its row
 * storage, and the caption label. Widgets that need real mouse input are shown and waited on until
 * exposed before QTest sends events to them. Results are read from QSignalSpy records or from the
 * widget's state at the moment a signal arrives. Repeat-timing waits come from the style's
 * spin-box hints, and the caption tests grab the parent widget into an image and compare pixels.
 */
#include <QHeaderView>
#include <QImage>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "moxilo/gui_test/wait.h"
#include "widgets/catalogue_list.h"
#include "widgets/catalogue_rows.h"
#include "widgets/colour_picker.h"
#include "widgets/period_timer.h"
#include "widgets/progress_meter.h"
#include "widgets/transparent_label.h"
#include "widgets/up_down_control.h"

namespace moxilo::app {
namespace {

TEST(ProgressMeterTest, KeepsPositionsAboveTheMaximumAndShowsThemFull) {
    ProgressMeter meter(nullptr);
    // Positions at and above the top are kept exactly as set, but the displayed value is capped at
    // 10: 25 keeps position 25 and shows 10.
    for (int position : {0, 5, 10, 11, 25}) {
        meter.setPosition(position);
        EXPECT_EQ(meter.position(), position);
        EXPECT_EQ(meter.value(), std::min(position, 10));
    }
    // A negative position shows as 0.
    meter.setPosition(-3);
    EXPECT_EQ(meter.value(), 0);
}

TEST(PeriodTimerTest, PeriodRules) {
    PeriodTimer timer(nullptr);
    // The spy records every elapsed emission, so ticks can be counted before and after the timer
    // stops.
    QSignalSpy ticks(&timer, &PeriodTimer::elapsed);
    timer.setPeriod(-5);
    EXPECT_EQ(timer.period(), 0) << "negative counts as 0";
    timer.setPeriod(20);
    EXPECT_EQ(timer.period(), 20);
    // With a 20 ms period, wait returns true once a tick arrives within 2 s.
    EXPECT_TRUE(ticks.wait(2000));
    timer.setPeriod(0);
    const auto ticksWhenStopped = ticks.count();
    // 80 ms is four periods of 20 ms, enough for a timer that was still running to tick again.
    QTest::qWait(80);
    EXPECT_EQ(ticks.count(), ticksWhenStopped) << "period 0 stops the timer";
}

class UpDownControlTest : public ::testing::Test {
protected:
    UpDownControlTest() {
        spinner.resize(40, 32);
        // The control is shown and exposed before any event is sent, so QTest's mouse events reach
        // its arrow buttons.
        spinner.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&spinner));
    }

    QToolButton* arrow(const char* name) const {
        // The arrows are found by object name. The first test asserts that both exist before the
        // others rely on them.
        return spinner.findChild<QToolButton*>(QString::fromLatin1(name));
    }

    std::vector<int> reported() const {
        // Each entry is the first argument of one arrowPressed emission, in the order they came.
        std::vector<int> arguments;
        for (const QList<QVariant>& press : presses) {
            arguments.push_back(press[0].toInt());
        }
        return arguments;
    }

    // Long enough for the first repeat and two more after it.
    int repeatTime() const {
        // Both hints are in milliseconds: the delay before repeating starts, plus three repeat
        // intervals.
        return spinner.style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold) +
               3 * spinner.style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatRate);
    }

    UpDownControl spinner{nullptr};
    QSignalSpy presses{&spinner, &UpDownControl::arrowPressed};
};

TEST_F(UpDownControlTest, EachArrowPressReportsPlusOrMinusOne) {
    ASSERT_NE(arrow("up"), nullptr);
    ASSERT_NE(arrow("down"), nullptr);
    // A click is a press followed by a release, and the control reports it once.
    QTest::mouseClick(arrow("up"), Qt::LeftButton);
    QTest::mouseClick(arrow("up"), Qt::LeftButton);
    QTest::mouseClick(arrow("down"), Qt::LeftButton);
    EXPECT_EQ(reported(), (std::vector<int>{1, 1, -1}));
}

TEST_F(UpDownControlTest, TheArrowStepsAsItGoesDownAndNotAgainOnRelease) {
    // Each arrow is checked on its own, with the spy cleared between them.
    for (const auto& [name, argument] : {std::pair{"up", 1}, std::pair{"down", -1}}) {
        presses.clear();
        QTest::mousePress(arrow(name), Qt::LeftButton);
        EXPECT_EQ(reported(), std::vector<int>{argument}) << name;
        QTest::mouseRelease(arrow(name), Qt::LeftButton);
        EXPECT_EQ(reported(), std::vector<int>{argument}) << name;
    }
}

TEST_F(UpDownControlTest, HoldingAnArrowRepeatsItsStepUntilRelease) {
    QTest::mousePress(arrow("down"), Qt::LeftButton);
    // Three reports mean the first step plus at least two repeats while the button is held.
    EXPECT_TRUE(gui_test::waitUntil([&] { return presses.count() >= 3; }));
    QTest::mouseRelease(arrow("down"), Qt::LeftButton);
    const std::vector<int> held = reported();
    EXPECT_EQ(held, std::vector<int>(held.size(), -1));
    // After release, a full repeat time passes with no new reports.
    QTest::qWait(repeatTime());
    EXPECT_EQ(reported(), held) << "release ends the repeat";
}

TEST_F(UpDownControlTest, APressThatSlidesOffCountsOnceAndRepeatsOnlyOverTheArrow) {
    QToolButton* up = arrow("up");
    // The press lands at (5, 5), inside the button, and counts at once.
    QTest::mousePress(up, Qt::LeftButton, {}, QPoint(5, 5));
    // A point well outside the small button, so the pointer is away from the arrow while the
    // button stays down.
    const QPoint off(-30, -30);
    QTest::mouseMove(up, off);
    QTest::qWait(repeatTime());
    EXPECT_EQ(reported(), std::vector<int>{1}) << "no steps while the pointer is off";
    QTest::mouseRelease(up, Qt::LeftButton, {}, off);
    EXPECT_EQ(reported(), std::vector<int>{1});
}

TEST(ColourPickerTest, ChoosingMakesTheColourCurrentThenReportsIt) {
    ColourPicker picker(nullptr);
    QColor reported;
    QObject::connect(&picker, &ColourPicker::colourChosen, [&](const QColor& colour) {
        // Inside the slot, the picker already holds the new colour, so listeners can read it back.
        EXPECT_EQ(picker.colour(), colour) << "current before it is reported";
        reported = colour;
    });
    // The alpha of 40 is dropped: the reported colour is fully opaque with the same red, green and
    // blue.
    picker.choose(QColor(10, 20, 30, 40));
    EXPECT_EQ(reported, QColor(10, 20, 30)) << "never transparent";
    EXPECT_NE(picker.menu(), nullptr);
}

class CatalogueListTest : public ::testing::Test {
protected:
    CatalogueListTest() {
        list.resize(224, 264);
        // Two rows with ids and titles; rowCentre uses column 1, the title column.
        list.mutableCatalogue().appendRows({{u"101", u"甲"}, {u"102", u"乙"}});
        list.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    QPoint rowCentre(int row) const {
        // The centre of the cell in viewport coordinates, which is where the mouse clicks are
        // sent.
        return list.visualRect(list.model()->index(row, 1)).center();
    }

    CatalogueList list{nullptr};
};

TEST_F(CatalogueListTest, ClickOnARowSelectsItThenReportsTheClick) {
    // -2 is neither a row nor -1 for no selection, so a slot that never ran can be told apart.
    int selectedWhenReported = -2;
    QObject::connect(&list, &CatalogueList::itemAreaClicked,
                     [&] { selectedWhenReported = list.selectedRow(); });
    // The slot reads the selection while the click is being reported, so this shows the selection
    // is set first.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowCentre(1));
    EXPECT_EQ(selectedWhenReported, 1);
}

TEST_F(CatalogueListTest, ClickOnEmptySpaceClearsTheSelectionAndIsReported) {
    // Row 0 is selected first, so clearing the selection can be seen.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowCentre(0));
    QSignalSpy clicks(&list, &CatalogueList::itemAreaClicked);
    // (50, 250) lies below the two rows in a 264-high list, in the empty area of the viewport.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(50, 250));
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(list.selectedRow(), -1);
}

TEST_F(CatalogueListTest, KeyboardSelectionReportsNoClick) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowCentre(0));
    QSignalSpy clicks(&list, &CatalogueList::itemAreaClicked);
    // Down moves the selection from row 0 to row 1 without sending itemAreaClicked.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.selectedRow(), 1);
    EXPECT_EQ(clicks.count(), 0);
}

// The header is sized in its own face, not in bold as Qt sizes headers: it stays as high as
// Qt's sizing makes it, and its sections are never highlighted.
TEST_F(CatalogueListTest, TheHeaderIsAsHighAsQtSizesIt) {
    // A plain QHeaderView with the list's header font and model gives the height Qt's own sizing
    // would choose.
    QHeaderView qtSized(Qt::Horizontal);
    qtSized.setFont(list.horizontalHeader()->font());
    qtSized.setModel(list.model());
    EXPECT_EQ(list.horizontalHeader()->sizeHint().height(), qtSized.sizeHint().height());
    // The header's actual height must match as well as its size hint.
    EXPECT_EQ(list.horizontalHeader()->height(), qtSized.sizeHint().height());
    EXPECT_FALSE(list.horizontalHeader()->highlightSections());
}

// Empty ids and titles sit between others without moving their bounds, in one batch and
// after batches are joined.
TEST(CatalogueRowsTest, EveryRowKeepsItsOwnTextsAcrossBatches) {
    // The rows mix empty and non-empty ids and titles, so any shift in where one text ends and the
    // next begins would show.
    const std::vector<std::pair<std::u16string, std::u16string>> expected = {
        {u"", u""}, {u"101", u""}, {u"", u"甲"}, {u"102", u"乙丙"}, {u"", u""}, {u"103", u"丁"},
    };
    CatalogueRows first;
    CatalogueRows second;
    // Rows 0 to 2 go into the first batch and rows 3 to 5 into the second.
    for (std::size_t row = 0; row < expected.size(); ++row) {
        (row < 3 ? first : second).append(expected[row].first, expected[row].second);
    }
    // joined is a copy of first with second appended. whole is the same rows appended into an
    // empty set, so both ways of joining are checked.
    CatalogueRows joined = first;
    joined.append(second);
    CatalogueRows whole;
    whole.append(joined);
    for (const CatalogueRows* rows : {&joined, &whole}) {
        ASSERT_EQ(rows->size(), expected.size());
        for (std::size_t row = 0; row < expected.size(); ++row) {
            EXPECT_EQ(rows->itemId(row), expected[row].first) << "row " << row;
            EXPECT_EQ(rows->title(row), expected[row].second) << "row " << row;
        }
    }
    EXPECT_EQ(joined, whole);
    // first holds only three rows, so it must compare unequal to the six-row join.
    EXPECT_NE(joined, first);
    joined.clear();
    EXPECT_TRUE(joined.empty());
    // A cleared set compares equal to a new, empty one.
    EXPECT_EQ(joined, CatalogueRows());
}

TEST_F(CatalogueListTest, RowsAppendInOrderAndClear) {
    // The third row goes after the fixture's two. Column 0 holds the id and column 1 the title.
    list.mutableCatalogue().appendRows({{u"103", u"丙"}});
    ASSERT_EQ(list.model()->rowCount(), 3);
    EXPECT_EQ(list.model()->index(2, 0).data().toString(), QStringLiteral("103"));
    EXPECT_EQ(list.model()->index(2, 1).data().toString(), QStringLiteral("丙"));
    list.mutableCatalogue().clear();
    EXPECT_EQ(list.model()->rowCount(), 0);
}

// A caption over a coloured picture, as the picture frame shows it.
class TransparentLabelTest : public ::testing::Test {
protected:
    TransparentLabelTest() {
        picture.resize(240, 80);
        QPalette palette = picture.palette();
        // An opaque coloured background, so the grabbed image shows the label's drawing against a
        // known colour.
        palette.setColor(QPalette::Window, QColor(90, 140, 200));
        picture.setPalette(palette);
        picture.setAutoFillBackground(true);
        // The label sits inside the picture, with margins on every side.
        label.setGeometry(20, 10, 200, 60);
        label.setFont(QFont(QStringLiteral("DejaVu Sans")));
        // A height of -30 gives a font pixel size of 30, as the family test later reads back.
        label.setFontHeight(-30);
        label.setTextColour(Qt::white);
        label.setText(QStringLiteral("Moxilo 中国"));
    }

    // grab renders the picture together with its child label.
    QImage shown() { return picture.grab().toImage(); }

    bool shows(const QColor& colour) {
        const QImage image = shown();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Only an exact colour match counts, so an antialiased edge alone does not make it
                // true.
                if (image.pixelColor(x, y) == colour) {
                    return true;
                }
            }
        }
        return false;
    }

    QWidget picture;
    TransparentLabel label{&picture};
};

TEST_F(TransparentLabelTest, ALookDrawsItsOutlineAndShadowAndThePlainLookDrawsAsBefore) {
    // The picture before any look is set, used to check that the default look brings back exactly
    // this image.
    const QImage plain = shown();
    captions::CaptionLook look;
    look.outlineWidth = 3;
    look.outlineColour = Qt::red;
    look.shadow = true;
    label.setLook(look);
    EXPECT_EQ(label.look(), look);
    EXPECT_TRUE(shows(Qt::red)) << "the outline";
    EXPECT_NE(shown(), plain);
    label.setLook(captions::CaptionLook{});
    EXPECT_FALSE(shows(Qt::red));
    // Resetting to the default look must reproduce the first image pixel for pixel.
    EXPECT_EQ(shown(), plain);
}

TEST_F(TransparentLabelTest, TheLooksFamilyDrawsTheTextAndSizeAndBoldStayTheLabels) {
    // Bold is set before the reference image, so the comparisons include the label's own weight.
    label.setBold(true);
    const QImage ownFace = shown();
    captions::CaptionLook look;
    look.fontFamily = QStringLiteral("DejaVu Serif");
    label.setLook(look);
    EXPECT_NE(shown(), ownFace);
    // The look changes the family but keeps the label's size and weight.
    EXPECT_EQ(label.font().pixelSize(), 30);
    EXPECT_EQ(label.font().weight(), QFont::Bold);
    label.setFontHeight(-40);
    EXPECT_EQ(label.font().pixelSize(), 40) << "a size step keeps working";
    EXPECT_EQ(label.look().fontFamily, look.fontFamily);

    // The height goes back to -30 first, because ownFace was captured at 30 pixels.
    label.setFontHeight(-30);
    look.fontFamily = QStringLiteral("No Such Family Anywhere");
    label.setLook(look);
    EXPECT_EQ(shown(), ownFace) << "a missing family falls back to the label's own face";
}

}  // namespace
}  // namespace moxilo::app
