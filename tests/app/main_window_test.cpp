/*
 * Drives the main window, shown on screen and wired as the program wires it, and holds it to its
 * control table. Each control is found by object name and checked for the widget class of its
 * kind, its parent, geometry, text, visibility and enabled state. The typed members, handle ids
 * and cursors, the initial settings, and the stacking of the captions are checked as well. The
 * remaining tests send real mouse input to check the window's caption, handle, hover and
 * background signals, the about box, and how maximising leaves every control in place.
 */
#include "window/main_window.h"
#include "start/program_wiring.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <array>
#include <optional>
#include <utility>

#include <gtest/gtest.h>

#include "moxilo/gui_test/wait.h"

#include <vector>

#include "widgets/catalogue_list.h"
#include "widgets/colour_picker.h"
#include "widgets/period_timer.h"
#include "widgets/picture_box.h"
#include "widgets/progress_meter.h"
#include "widgets/transparent_label.h"
#include "widgets/up_down_control.h"

namespace moxilo::app {
namespace {

// The explicit length means the view need not end in a NUL.
QString qstring(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Maps a table kind to the widget class that stands for it. Caption and Handle both map to
// TransparentLabel, and the final return covers values outside the listed cases.
bool hasKind(QObject* object, ControlKind kind) {
    switch (kind) {
        case ControlKind::PushButton:
            return qobject_cast<QPushButton*>(object) != nullptr;
        case ControlKind::CheckBox:
            return qobject_cast<QCheckBox*>(object) != nullptr;
        case ControlKind::UpDown:
            return qobject_cast<UpDownControl*>(object) != nullptr;
        case ControlKind::Timer:
            return qobject_cast<PeriodTimer*>(object) != nullptr;
        case ControlKind::Caption:
        case ControlKind::Handle:
            return qobject_cast<TransparentLabel*>(object) != nullptr;
        case ControlKind::ColourPicker:
            return qobject_cast<ColourPicker*>(object) != nullptr;
        case ControlKind::EditBox:
            return qobject_cast<QLineEdit*>(object) != nullptr;
        case ControlKind::GroupBox:
            return qobject_cast<QGroupBox*>(object) != nullptr;
        case ControlKind::PictureBox:
            return qobject_cast<PictureBox*>(object) != nullptr;
        case ControlKind::ListView:
            return qobject_cast<CatalogueList*>(object) != nullptr;
        case ControlKind::ProgressBar:
            return qobject_cast<ProgressMeter*>(object) != nullptr;
    }
    return false;
}

// Reads the visible text of the widget classes that carry one, and returns an empty string for any
// other. A colour picker passes the button cast but is kept out of the button branch, so its
// button text is never compared.
QString shownText(QObject* object) {
    if (auto* button = qobject_cast<QAbstractButton*>(object);
        button && !qobject_cast<ColourPicker*>(object)) {
        return button->text();
    }
    if (auto* label = qobject_cast<TransparentLabel*>(object)) {
        return label->text();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(object)) {
        return edit->text();
    }
    return {};
}

// The control of the live window that carries the table's name.
QObject* named(const MainWindow& window, std::string_view name) {
    // findChild searches all descendants and returns the first object with that name, or null if
    // there is none.
    return window.findChild<QObject*>(qstring(name));
}

class MainWindowTest : public ::testing::Test {
protected:
    // Waiting for exposure makes geometry, visibility and mouse input reflect a mapped window;
    // isVisible is false until the window is shown.
    MainWindowTest() {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The widget's index in its parent's stacking order (higher lies on top).
    static qsizetype stackIndex(QWidget* widget) {
        // Returns -1 if the widget has no such parent entry; raise() moves a widget to the end of
        // this list.
        return widget->parentWidget()->children().indexOf(widget);
    }

    const MainWindowControls& controls() const { return window.controls(); }

    MainWindow window;
    // Initialized after window because it is declared after it, so the wiring connects to a window
    // that is already constructed and shown.
    WindowParts parts = wireWindow(window);
};

TEST_F(MainWindowTest, WindowHasTheTemplateTitleAndFixedClientSize) {
    EXPECT_EQ(window.windowTitle(), QStringLiteral("MoxiloV1.0"));
    EXPECT_EQ(window.size(), QSize(kClientWidth, kClientHeight));
    // Equal minimum and maximum sizes fix the size, while the maximize button hint stays set.
    EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "not resizable by dragging";
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
}

TEST_F(MainWindowTest, EveryControlOfTheTableIsLiveWithItsSettings) {
    // A fixed count, so an entry added to or dropped from the table fails here before the
    // per-entry checks.
    ASSERT_EQ(controlTable().size(), 27U);
    for (const ControlEntry& entry : controlTable()) {
        SCOPED_TRACE(qstring(entry.name).toStdString());
        QObject* object = named(window, entry.name);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->objectName(), qstring(entry.name));
        EXPECT_TRUE(hasKind(object, entry.kind));
        auto* widget = qobject_cast<QWidget*>(object);
        // The timer is a plain QObject with no widget, so none of the visual checks apply to it.
        if (entry.kind == ControlKind::Timer) {
            EXPECT_EQ(widget, nullptr) << "the timer is never shown";
            continue;
        }
        ASSERT_NE(widget, nullptr);
        // An empty parent name means the window itself is the parent.
        const QWidget* parent = entry.parent.empty()
                                    ? static_cast<QWidget*>(&window)
                                    : qobject_cast<QWidget*>(named(window, entry.parent));
        EXPECT_EQ(widget->parentWidget(), parent);
        EXPECT_EQ(widget->geometry(), QRect(entry.geometry.left, entry.geometry.top,
                                            entry.geometry.width, entry.geometry.height));
        EXPECT_EQ(shownText(object), qstring(entry.text));
        EXPECT_EQ(widget->isVisible(), entry.visible);
        EXPECT_EQ(widget->isEnabled(), entry.enabled);
    }
}

// Each typed member holds the control that the table names for its role.
TEST_F(MainWindowTest, TypedControlsAreTheTableControlsOfTheirRoles) {
    // Each pair links a table name to the member that must hold the very object of that name.
    const std::pair<std::string_view, const QObject*> roles[] = {
        {control::boldCheckBox, controls().boldCheckBox},
        {control::aboutButton, controls().aboutButton},
        {control::caption2SizeSpinner, controls().caption2SizeSpinner},
        {control::caption1SizeSpinner, controls().caption1SizeSpinner},
        {control::copyButton, controls().copyButton},
        {control::progressTimer, controls().progressTimer},
        {control::caption2, controls().caption2},
        {control::caption1, controls().caption1},
        {control::caption2ColourPicker, controls().caption2ColourPicker},
        {control::caption2TextBox, controls().caption2TextBox},
        {control::caption1TextBox, controls().caption1TextBox},
        {control::previousPageButton, controls().previousPageButton},
        {control::nextPageButton, controls().nextPageButton},
        {control::pictureFrame, controls().pictureFrame},
        {control::pictureBox, controls().pictureBox},
        {control::caption1ColourPicker, controls().caption1ColourPicker},
        {control::catalogueList, controls().catalogueList},
        {control::loadButton, controls().loadButton},
        {control::progressBar, controls().progressBar},
    };
    for (const auto& [name, member] : roles) {
        SCOPED_TRACE(qstring(name).toStdString());
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(member, named(window, name));
    }
    // The handles' ids rise from 左上 in the order of the typed array.
    const std::uint32_t topLeftId = controlEntry(captions::kHandles[0].objectName).id;
    for (std::size_t offset = 0; offset < captions::kHandleCount; ++offset) {
        const std::string_view name = captions::kHandles[offset].objectName;
        SCOPED_TRACE(qstring(name).toStdString());
        EXPECT_EQ(controls().handles[offset], named(window, name));
        // For example, the third handle in the array must have the id topLeftId + 2.
        EXPECT_EQ(controlEntry(name).id, topLeftId + offset);
    }
}

TEST_F(MainWindowTest, InitialSettingsMatchTheTemplate) {
    EXPECT_FALSE(window.controls().previousPageButton->isEnabled());
    EXPECT_FALSE(window.controls().nextPageButton->isEnabled());
    EXPECT_FALSE(window.controls().boldCheckBox->isChecked());
    EXPECT_EQ(window.controls().progressTimer->period(), 0);

    auto* progress = window.controls().progressBar;
    EXPECT_EQ(progress->minimum(), 0);
    EXPECT_EQ(progress->maximum(), 10);
    EXPECT_EQ(progress->position(), 0);

    auto* list = window.controls().catalogueList;
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_EQ(list->model()->columnCount(), 2);
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("网址"));
    EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("标题"));
    // The id column is hidden, so only the title column shows, at 200 pixels wide.
    EXPECT_TRUE(list->isColumnHidden(0));
    EXPECT_EQ(list->columnWidth(1), 200);
    EXPECT_TRUE(list->showGrid());
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(list->selectedRow(), -1);
    EXPECT_FALSE(list->horizontalHeader()->isHidden());

    for (const TransparentLabel* caption : {controls().caption1, controls().caption2}) {
        EXPECT_TRUE(caption->text().isEmpty());
        EXPECT_EQ(caption->textColour(), QColor(Qt::black));
        EXPECT_EQ(caption->font().pixelSize(), 20);
        EXPECT_EQ(caption->fontHeight(), -20);
        EXPECT_EQ(caption->font().weight(), QFont::Normal);
        EXPECT_TRUE(caption->wordWrap());
        EXPECT_FALSE(caption->autoFillBackground());
    }
    for (const ColourPicker* picker :
         {controls().caption1ColourPicker, controls().caption2ColourPicker}) {
        EXPECT_EQ(picker->colour(), QColor(Qt::black));
    }
    for (const TransparentLabel* handle : controls().handles) {
        ASSERT_NE(handle, nullptr);
        // Handles are blue, do not wrap, and start hidden until something shows them.
        EXPECT_EQ(handle->textColour(), QColor(0, 0, 255));
        EXPECT_FALSE(handle->wordWrap());
        EXPECT_FALSE(handle->isVisible());
    }
}

TEST_F(MainWindowTest, HandlesRiseFromTopLeftWithTheirPointers) {
    // Listed in the order of captions::kHandles, which the loop walks by offset.
    const std::vector<std::pair<QString, Qt::CursorShape>> expected{
        {QStringLiteral("左上"), Qt::SizeFDiagCursor},
        {QStringLiteral("左中"), Qt::SizeHorCursor},
        {QStringLiteral("左下"), Qt::SizeBDiagCursor},
        {QStringLiteral("中中"), Qt::SizeVerCursor},
        {QStringLiteral("中下"), Qt::SizeVerCursor},
        {QStringLiteral("右上"), Qt::SizeBDiagCursor},
        {QStringLiteral("右中"), Qt::SizeHorCursor},
        {QStringLiteral("右下"), Qt::SizeFDiagCursor},
    };
    for (std::size_t offset = 0; offset < captions::kHandleCount; ++offset) {
        const QWidget* handle = controls().handles[offset];
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->objectName(), expected[offset].first);
        EXPECT_EQ(handle->cursor().shape(), expected[offset].second);
    }
}

TEST_F(MainWindowTest, CaptionsLieAbovePictureFrameAndCaption2AboveCaption1) {
    const auto caption1 = stackIndex(window.controls().caption1);
    const auto caption2 = stackIndex(window.controls().caption2);
    const auto frame = stackIndex(window.controls().pictureFrame);
    // Caption 1 must lie above the frame, and caption 2 above caption 1, so a press on an overlap
    // reaches caption 2.
    EXPECT_GT(caption1, frame);
    EXPECT_GT(caption2, caption1);
}

TEST_F(MainWindowTest, PressingEitherCaptionReportsThatCaptionWhereItWasPressed) {
    std::vector<std::pair<TransparentLabel*, QPoint>> presses;
    QObject::connect(
        &window, &MainWindow::captionPressed,
        [&](TransparentLabel* caption, QPoint at) { presses.emplace_back(caption, at); });
    // Presses are given in each caption's local coordinates; the signal must report them mapped to
    // global coordinates.
    QTest::mouseClick(controls().caption2, Qt::LeftButton, {}, QPoint(3, 4));
    QTest::mouseClick(controls().caption1, Qt::LeftButton, {}, QPoint(5, 6));
    EXPECT_EQ(presses, (std::vector<std::pair<TransparentLabel*, QPoint>>{
                           {controls().caption2, controls().caption2->mapToGlobal(QPoint(3, 4))},
                           {controls().caption1, controls().caption1->mapToGlobal(QPoint(5, 6))}}));
}

TEST_F(MainWindowTest, PressingEachHandleReportsThatHandle) {
    std::vector<captions::HandleId> sources;
    QObject::connect(&window, &MainWindow::handlePressed,
                     [&](captions::HandleId handle, QPoint) { sources.push_back(handle); });
    std::vector<captions::HandleId> expected;
    for (const captions::HandleTraits& traits : captions::kHandles) {
        TransparentLabel* handle = controls().handle(traits.id);
        // Handles start hidden, so each one is shown and raised first; otherwise the click would
        // not reach it.
        handle->show();
        handle->raise();
        QTest::mouseClick(handle, Qt::LeftButton);
        expected.push_back(traits.id);
    }
    EXPECT_EQ(sources, expected);
}

TEST_F(MainWindowTest, MouseOverEitherCaptionReportsThatCaption) {
    for (TransparentLabel* caption : {controls().caption2, controls().caption1}) {
        std::optional<TransparentLabel*> hovered;
        const auto connection =
            QObject::connect(&window, &MainWindow::captionHovered,
                             [&](TransparentLabel* source) { hovered = source; });
        QTest::mouseMove(caption, QPoint(5, 5));
        QObject::disconnect(connection);
        EXPECT_EQ(hovered, caption);
    }
}

TEST_F(MainWindowTest, PressOnWindowFrameOrPictureIsABackgroundPress) {
    int presses = 0;
    QObject::connect(&window, &MainWindow::backgroundPressed, [&] { ++presses; });
    // A press on the window's own area and a press on the picture both count as background
    // presses.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(300, 300));
    QTest::mouseClick(window.controls().pictureBox, Qt::LeftButton);
    EXPECT_EQ(presses, 2);
    QTest::mouseClick(window.controls().loadButton, Qt::LeftButton);
    QTest::mouseClick(window.controls().caption1TextBox, Qt::LeftButton);
    // The load button and the text box take their presses, so the count stays at two.
    EXPECT_EQ(presses, 2) << "presses on other controls are theirs";
}

TEST_F(MainWindowTest, AboutCanBeShownRepeatedlyAndChangesNothingElse) {
    auto* about = window.controls().aboutButton;
    for (int round = 0; round < 2; ++round) {
        QString shown;
        // The message box is modal, so mouseClick blocks inside its event loop; this zero-delay
        // timer runs within that loop, reads the text and accepts the box so the click returns.
        // Two rounds show the box can be opened again.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shown = box->text();
            box->accept();
        });
        QTest::mouseClick(about, Qt::LeftButton);
        EXPECT_TRUE(shown.contains(QStringLiteral("MoxiloV1.0")));
    }
    for (const QWidget* handle : controls().handles) {
        EXPECT_FALSE(handle->isVisible());
    }
    EXPECT_EQ(window.size(), QSize(kClientWidth, kClientHeight));
}

TEST_F(MainWindowTest, MaximisingEnlargesTheWindowAndMovesNoControl) {
    window.showMaximized();
    // Maximising is asynchronous on most window systems, so the test waits until either dimension
    // has grown.
    EXPECT_TRUE(gui_test::waitUntil(
        [&] { return window.width() > kClientWidth || window.height() > kClientHeight; }));
    for (const ControlEntry& entry : controlTable()) {
        if (auto* widget = qobject_cast<QWidget*>(named(window, entry.name))) {
            // Controls keep their table geometry in the larger window.
            EXPECT_EQ(widget->geometry(), QRect(entry.geometry.left, entry.geometry.top,
                                                entry.geometry.width, entry.geometry.height));
        }
    }
    // Restoring must bring back the fixed client size.
    window.showNormal();
    EXPECT_TRUE(
        gui_test::waitUntil([&] { return window.size() == QSize(kClientWidth, kClientHeight); }));
}

}  // namespace
}  // namespace moxilo::app
