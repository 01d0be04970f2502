#pragma once
// The program's only window: the controls of the template table, typed, and
// the signals through which the captions and handles report their events,
// each naming the control that raised it.

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <optional>

#include "moxilo/captions/handles.h"
#include "widgets/catalogue_list.h"
#include "widgets/colour_picker.h"
#include "widgets/period_timer.h"
#include "widgets/picture_box.h"
#include "widgets/progress_meter.h"
#include "widgets/transparent_label.h"
#include "widgets/up_down_control.h"
#include "window/control_table.h"
#include "window/template_sized_window.h"

namespace moxilo::app {

// Every control of the template, by its role and with its own type (whole,
// so users need no more includes); the window owns them all. Each control
// table row names the field it fills.
struct MainWindowControls {
    QCheckBox* boldCheckBox = nullptr;
    QPushButton* aboutButton = nullptr;
    UpDownControl* caption2SizeSpinner = nullptr;
    UpDownControl* caption1SizeSpinner = nullptr;
    QPushButton* copyButton = nullptr;
    PeriodTimer* progressTimer = nullptr;
    TransparentLabel* caption2 = nullptr;
    TransparentLabel* caption1 = nullptr;
    ColourPicker* caption2ColourPicker = nullptr;
    QLineEdit* caption2TextBox = nullptr;
    QLineEdit* caption1TextBox = nullptr;
    QPushButton* previousPageButton = nullptr;
    QPushButton* nextPageButton = nullptr;
    QGroupBox* pictureFrame = nullptr;
    PictureBox* pictureBox = nullptr;
    ColourPicker* caption1ColourPicker = nullptr;
    CatalogueList* catalogueList = nullptr;
    QPushButton* loadButton = nullptr;
    ProgressMeter* progressBar = nullptr;
    // Indexed by captions::HandleId.
    std::array<TransparentLabel*, captions::kHandleCount> handles{};

    [[nodiscard]] TransparentLabel* handle(captions::HandleId id) const {
        return handles[static_cast<std::size_t>(id)];
    }
};

class MainWindow : public TemplateSizedWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    [[nodiscard]] const MainWindowControls& controls() const { return controls_; }

    void showAbout();
    // Both captions above the picture frame, caption 2 above caption 1.
    void raiseCaptions();

signals:
    // A left press on the window's own client area, the picture frame or the picture box.
    void backgroundPressed();
    // A key press addressed to the window itself (no control holds the focus).
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);
    // A left press on either caption, at `pressGlobal`: both captions share
    // one handler, which tells them apart by `caption`.
    void captionPressed(moxilo::app::TransparentLabel* caption, QPoint pressGlobal);
    // A context-menu request (a right click) on either caption, at `globalPos`.
    void captionMenuRequested(moxilo::app::TransparentLabel* caption, QPoint globalPos);
    // The pointer moved over either caption.
    void captionHovered(moxilo::app::TransparentLabel* caption);
    // A left press on any of the eight handles, at `pressGlobal`.
    void handlePressed(moxilo::captions::HandleId handle, QPoint pressGlobal);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void createControls();
    [[nodiscard]] bool isCaption(const QObject* object) const;
    [[nodiscard]] std::optional<captions::HandleId> handleOf(const QObject* object) const;

    MainWindowControls controls_;
};

}  // namespace moxilo::app
