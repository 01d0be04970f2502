/*
 * Builds the main window and its parts on one shared set of background tasks, shows the window
 * centred on its screen, and at the end destroys the window before waiting for the tasks to stop.
 */
#include "moxilo/app/program.h"

#include <QScreen>

#include "catalogue_browser.h"
#include "face_previewer.h"
#include "main_window.h"
#include "picture_actions.h"

namespace moxilo::app {

Program::Program(const catalogue::Site& site) : window_(std::make_unique<MainWindow>()) {
    new CatalogueBrowser(*window_, site, tasks_);
    auto* previewer = new FacePreviewer(*window_, site, tasks_);
    auto* pictures = new PictureActions(*window_, tasks_);
    // The latest of a face click and a picture the user brings in owns the picture box.
    QObject::connect(pictures, &PictureActions::pictureShown, previewer, &FacePreviewer::stop);
    QObject::connect(previewer, &FacePreviewer::previewStarted, pictures,
                     &PictureActions::stopReading);
}

Program::~Program() {
    // Gives the tasks at most two seconds; the result of finish is not used here.
    finish(std::chrono::seconds(2));
}

void Program::showCentred() {
    const QRect screen = window_->screen()->availableGeometry();
    // Puts the window's centre on the centre of the screen's available area, which leaves out what
    // the desktop reserves.
    window_->move(screen.center() - window_->rect().center());
    window_->show();
}

bool Program::finish(std::chrono::milliseconds bound) {
    // The window is destroyed before the tasks are stopped; the result is what stopAndWait reports
    // for `bound`.
    window_.reset();
    return tasks_.stopAndWait(bound);
}

}  // namespace moxilo::app
