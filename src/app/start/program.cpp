#include "moxilo/app/program.h"

#include <QAction>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QUndoStack>

#include <functional>
#include <optional>
#include <utility>

#include "browsing/catalogue_browser.h"
#include "browsing/face_previewer.h"
#include "editing/caption_looks.h"
#include "editing/caption_selection.h"
#include "editing/caption_styling.h"
#include "editing/edit_history.h"
#include "my_faces/face_editor.h"
#include "my_faces/face_keeper.h"
#include "my_faces/face_library.h"
#include "my_faces/face_sender.h"
#include "my_faces/my_faces_window.h"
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

// Runs `then` once, in the event loop after the window's first paint.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget& window, std::function<void()> then)
        : QObject(&window), then_(std::move(then)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint && then_) {
            QTimer::singleShot(0, parent(), std::exchange(then_, nullptr));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> then_;
};

// The "我的表情" window, made when first asked for, shown beside the main
// window: on its right, or on its left when only that side has room.
MyFacesWindow& shownMyFaces(MainWindow& window, FaceLibrary& library,
                            const std::function<void(MyFacesWindow&)>& wire) {
    auto* faces = window.findChild<MyFacesWindow*>();
    if (faces == nullptr) {
        faces = new MyFacesWindow(library, &window);
        wire(*faces);
    }
    if (!faces->isVisible()) {
        constexpr int kGap = 8;
        const QRect main = window.frameGeometry();
        const QRect screen = window.screen()->availableGeometry();
        const int width = faces->frameGeometry().width();
        const int left = main.left() - kGap - width;
        const bool rightHasRoom = main.right() + kGap + width <= screen.right();
        faces->move(!rightHasRoom && left >= screen.left() ? left : main.right() + kGap + 1,
                    main.top());
    }
    faces->show();
    faces->raise();
    faces->activateWindow();
    return *faces;
}

// The parts the library of faces is wired to.
struct FacesWiring {
    const WindowParts& parts;
    CatalogueBrowser* browser;
    FacePreviewer* previewer;
    PictureIntake* intake;
    EditHistory* history;
    WindowActions* actions;
};

// The library of the user's faces: what leaves the window is kept, the
// catalogue's pages are remembered, and the "我的表情" window sends a face
// again, opens it to edit, or previews a catalogue row it found.
void wireMyFaces(MainWindow& window, const FacesWiring& wiring, const catalogue::Site& site,
                 const FaceKeeping& keeping, BackgroundTasks& tasks) {
    const MainWindowControls& controls = window.controls();
    const WindowParts& parts = wiring.parts;
    auto* library = new FaceLibrary(tasks, &window);
    reportFailures(library, parts.status);
    if (!keeping.folder.empty()) {
        new AfterFirstPaint(window, [library, folder = keeping.folder] { library->open(folder); });
    }
    auto* keeper = new FaceKeeper(*library,
                                  {styledCaptions(controls), controls.boldCheckBox, parts.stage,
                                   controls.catalogueList, site.root()},
                                  keeping.keep && !keeping.folder.empty(), &window);
    // What made a face is taken when it starts to leave, not when its GIF is done.
    QObject::connect(parts.output, &PictureOutput::pictureLeaving, keeper,
                     &FaceKeeper::takeLeaving);
    QObject::connect(parts.output, &PictureOutput::pictureLeft, keeper, &FaceKeeper::keep);
    QObject::connect(parts.drag, &PictureDrag::pictureLeft, keeper, &FaceKeeper::keep);
    QObject::connect(wiring.browser, &CatalogueBrowser::rowsShown, keeper,
                     &FaceKeeper::rememberPage);
    QObject::connect(wiring.previewer, &FacePreviewer::previewStarted, keeper,
                     &FaceKeeper::forgetExpected);

    auto* sender = new FaceSender(*parts.output, *library, tasks, &window);
    reportFailures(sender, parts.status);
    auto* editor = new FaceEditor({styledCaptions(controls), controls.boldCheckBox, parts.selection,
                                   wiring.history, parts.stage, controls.pictureBox},
                                  tasks, &window);
    reportFailures(editor, parts.status);
    // The face being opened owns the picture box, like a face clicked.
    QObject::connect(editor, &FaceEditor::editStarted, wiring.previewer, &FacePreviewer::stop);
    QObject::connect(editor, &FaceEditor::editStarted, wiring.intake, &PictureIntake::stopReading);
    QObject::connect(editor, &FaceEditor::faceOpened, keeper, &FaceKeeper::knowOrigin);

    const auto wire = [&window, sender, editor, previewer = wiring.previewer,
                       keeper](MyFacesWindow& faces) {
        QObject::connect(&faces, &MyFacesWindow::sendRequested, sender, &FaceSender::send);
        QObject::connect(&faces, &MyFacesWindow::editRequested, editor,
                         [&window, editor](const my_faces::Face& face) {
                             editor->edit(face);
                             window.raise();
                             window.activateWindow();
                         });
        QObject::connect(&faces, &MyFacesWindow::catalogueRowRequested, previewer,
                         [previewer, keeper](const my_faces::CatalogueRow& row) {
                             previewer->previewItem(QString::fromStdString(row.itemId));
                             keeper->expectCatalogueFace({row.site, row.itemId, row.title});
                         });
    };
    QObject::connect(&wiring.actions->action(WindowAction::MyFaces), &QAction::triggered, library,
                     [&window, library, wire] { shownMyFaces(window, *library, wire); });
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
    auto* drag = new PictureDrag(*output, controls.pictureBox);
    reportFailures(drag, status);
    QObject::connect(output, &PictureOutput::progressed, status, &StatusLine::showExportProgress);
    return {styling, selection, output, stage, status, drag};
}

PictureIntake& wireProgram(MainWindow& window, const catalogue::Site& site, BackgroundTasks& tasks,
                           const FaceKeeping& faces) {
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

    auto* actions = new WindowActions(window, {controls.pictureFrame, controls.pictureBox},
                                      controls.catalogueList);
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
    wireMyFaces(window, {parts, browser, previewer, intake, history, actions}, site, faces, tasks);
    return *intake;
}

Program::Program(const catalogue::Site& site, const FaceKeeping& faces)
    : window_(std::make_unique<MainWindow>()),
      intake_(&wireProgram(*window_, site, tasks_, faces)) {}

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
