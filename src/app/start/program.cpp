#include "moxilo/app/program.h"

#include <QAction>
#include <QScreen>
#include <QUndoStack>

#include <optional>

#include "browsing/catalogue_browser.h"
#include "browsing/face_previewer.h"
#include "editing/caption_looks.h"
#include "editing/caption_selection.h"
#include "editing/caption_styling.h"
#include "editing/edit_history.h"
#include "picture_io/picture_drag.h"
#include "picture_io/picture_intake.h"
#include "picture_io/picture_output.h"
#include "picture_io/picture_player.h"
#include "start/program_wiring.h"
#include "window/main_window.h"
#include "window/status_line.h"
#include "window/window_actions.h"

namespace moxilo::app {
namespace {

// The status line has one owner: every part's failures go there.
template <typename Part>
void reportFailures(const Part* part, StatusLine* status) {
    QObject::connect(part, &Part::failed, status, &StatusLine::fail);
}

// Each picture on stage takes the failure of the one before with it, and one
// that would move but shows still says why, whoever brought it.
void reportStage(const pictures::PictureStage& stage, StatusLine& status) {
    QObject::connect(&stage, &pictures::PictureStage::changed, &status, [&stage, &status] {
        status.pictureShown();
        if (const std::optional<Failure> still = gifPlayFailure(stage.shown().stillBecause)) {
            status.fail(*still);
        }
    });
}

// Undo and redo name the step they take back or repeat, and a press anywhere
// ends a run of typing or arrow keys.
void wireHistory(MainWindow& window, EditHistory& history, WindowActions& actions) {
    QUndoStack* stack = &history.mutableStack();
    QAction* undo = &actions.action(WindowAction::Undo);
    QAction* redo = &actions.action(WindowAction::Redo);
    undo->setEnabled(false);
    redo->setEnabled(false);
    QObject::connect(undo, &QAction::triggered, stack, &QUndoStack::undo);
    QObject::connect(redo, &QAction::triggered, stack, &QUndoStack::redo);
    QObject::connect(stack, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    QObject::connect(stack, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    QObject::connect(
        stack, &QUndoStack::undoTextChanged, &actions,
        [&actions](const QString& step) { actions.showSubject(WindowAction::Undo, step); });
    QObject::connect(
        stack, &QUndoStack::redoTextChanged, &actions,
        [&actions](const QString& step) { actions.showSubject(WindowAction::Redo, step); });
    QObject::connect(&window, &MainWindow::captionPressed, &history, &EditHistory::endRun);
    QObject::connect(&window, &MainWindow::captionMenuRequested, &history, &EditHistory::endRun);
    QObject::connect(&window, &MainWindow::handlePressed, &history, &EditHistory::endRun);
    QObject::connect(&window, &MainWindow::backgroundPressed, &history, &EditHistory::endRun);
}

// The pause row is there only while a picture moves, and says what it will do.
void showPlaybackState(WindowActions& actions, const PicturePlayer& player) {
    const auto show = [&actions](bool moving, bool paused) {
        actions.action(WindowAction::PausePlayback).setEnabled(moving);
        actions.showOtherText(WindowAction::PausePlayback, paused);
    };
    show(player.moving(), player.paused());
    QObject::connect(&player, &PicturePlayer::motionChanged, &actions, show);
}

}  // namespace

WindowParts wireWindow(MainWindow& window, BackgroundTasks* exportTasks) {
    const MainWindowControls& controls = window.controls();
    auto* styling = new CaptionStyling(styledCaptions(controls), controls.boldCheckBox, &window);
    auto* selection = new CaptionSelection(controls.handles, window, &window);
    QObject::connect(&window, &MainWindow::captionPressed, selection,
                     &CaptionSelection::pressCaption);
    QObject::connect(&window, &MainWindow::captionMenuRequested, selection,
                     &CaptionSelection::select);
    QObject::connect(&window, &MainWindow::captionHovered, selection,
                     &CaptionSelection::layOutHandles);
    QObject::connect(&window, &MainWindow::handlePressed, selection,
                     &CaptionSelection::pressHandle);
    QObject::connect(&window, &MainWindow::backgroundPressed, selection,
                     &CaptionSelection::hideHandles);
    QObject::connect(&window, &MainWindow::keyPressed, selection, &CaptionSelection::pressKey);
    auto* stage = new pictures::PictureStage(&window);
    auto* output = new PictureOutput(
        window,
        {controls.pictureFrame, controls.pictureBox, controls.catalogueList, controls.copyButton},
        *stage, exportTasks);
    auto* status = new StatusLine(controls.progressBar, controls.progressTimer, &window);
    reportStage(*stage, *status);
    reportFailures(output, status);
    reportFailures(new PictureDrag(*output, controls.pictureBox), status);
    QObject::connect(output, &PictureOutput::progressed, status, &StatusLine::showExportProgress);
    return {styling, selection, output, stage, status};
}

PictureIntake& wireProgram(MainWindow& window, const catalogue::Site& site,
                           BackgroundTasks& tasks) {
    const MainWindowControls& controls = window.controls();
    const WindowParts parts = wireWindow(window, &tasks);
    PictureOutput* output = parts.output;
    pictures::PictureStage& stage = *parts.stage;
    StatusLine* status = parts.status;
    auto* browser = new CatalogueBrowser({controls.loadButton, controls.nextPageButton,
                                          controls.previousPageButton, controls.catalogueList},
                                         site, tasks, &window);
    // The picture on stage is brought by the previewer, the intake and the
    // history, and watched by the player, the output, the history and the
    // status line.
    auto* player = new PicturePlayer(controls.pictureBox, stage, tasks, &window);
    auto* previewer =
        new FacePreviewer(controls.catalogueList, controls.pictureBox, stage, site, tasks, &window);
    auto* intake = new PictureIntake(window, controls.pictureFrame, controls.pictureBox, stage,
                                     tasks, site.routing());

    QObject::connect(browser, &CatalogueBrowser::pageLoadStarted, status, &StatusLine::beginLoad);
    QObject::connect(browser, &CatalogueBrowser::pageShown, status, &StatusLine::endLoad);
    QObject::connect(intake, &PictureIntake::pictureRead, status, &StatusLine::clear);
    QObject::connect(intake, &PictureIntake::downloadStarted, status, &StatusLine::beginDownload);
    QObject::connect(intake, &PictureIntake::downloadEnded, status, &StatusLine::endDownload);
    reportFailures(intake, status);
    reportFailures(player, status);

    // Both captions stay above the picture whatever a load did to the stacking order.
    QObject::connect(browser, &CatalogueBrowser::loadEnded, &window, &MainWindow::raiseCaptions);
    // The latest of a face click and a picture the user brings in owns the picture box.
    QObject::connect(intake, &PictureIntake::pictureShown, previewer, &FacePreviewer::stop);
    QObject::connect(previewer, &FacePreviewer::previewStarted, intake,
                     &PictureIntake::stopReading);

    auto* actions = new WindowActions(window, {controls.pictureFrame, controls.pictureBox});
    const auto on = [actions](WindowAction action, auto* receiver, auto handler) {
        QObject::connect(&actions->action(action), &QAction::triggered, receiver, handler);
    };
    on(WindowAction::Open, intake, &PictureIntake::openWithDialog);
    on(WindowAction::Paste, intake, &PictureIntake::paste);
    on(WindowAction::Save, output, &PictureOutput::saveWithDialog);
    on(WindowAction::Copy, output, &PictureOutput::copy);
    on(WindowAction::PausePlayback, player, &PicturePlayer::togglePaused);
    showPlaybackState(*actions, *player);
    actions->standFor(WindowAction::Reload, controls.loadButton);
    actions->standFor(WindowAction::NextPage, controls.nextPageButton);
    actions->standFor(WindowAction::PreviousPage, controls.previousPageButton);

    auto* history = new EditHistory(controls, *parts.selection, stage, &window);
    wireHistory(window, *history, *actions);
    // A picture taken back owns the stage from now on, like a face clicked; kept
    // bytes are read again on a worker, so a GIF comes back moving.
    QObject::connect(history, &EditHistory::pictureTakenBack, previewer, &FacePreviewer::stop);
    QObject::connect(history, &EditHistory::pictureTakenBack, intake, &PictureIntake::bringBack);

    auto* looks =
        new CaptionLooks(window,
                         {LookedCaption{controls.caption1, controls.caption1ColourPicker},
                          LookedCaption{controls.caption2, controls.caption2ColourPicker}},
                         *actions, *history, *parts.selection, *controls.pictureFrame);
    QObject::connect(&window, &MainWindow::captionMenuRequested, looks, &CaptionLooks::aimAt);
    QObject::connect(&window, &MainWindow::captionMenuRequested, actions,
                     [actions](TransparentLabel* /*caption*/, QPoint globalPos) {
                         actions->popUpCaptionMenu(globalPos);
                     });
    return *intake;
}

Program::Program(const catalogue::Site& site)
    : window_(std::make_unique<MainWindow>()), intake_(&wireProgram(*window_, site, tasks_)) {}

Program::~Program() {
    finish(std::chrono::seconds(2));
}

void Program::showCentred() {
    const QRect screen = window_->screen()->availableGeometry();
    window_->move(screen.center() - window_->rect().center());
    window_->show();
}

void Program::openPicture(const QString& path) {
    intake_->openFile(path);
}

bool Program::finish(std::chrono::milliseconds bound) {
    intake_ = nullptr;
    window_.reset();
    return tasks_.stopAndWait(bound);
}

}  // namespace moxilo::app
