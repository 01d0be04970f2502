#pragma once
// The parts of the program around its window, made and wired in one place:
// the captions' styling and selection, the picture on stage and out, the
// catalogue, the face preview, the user's pictures in, the window's actions,
// and the status line, the one owner of the progress bar and the failure text.
// The program uses it; tests use it to drive the whole window with workers of
// their own, or only the parts that need no site.

#include "moxilo/app/program.h"
#include "moxilo/catalogue/site.h"
#include "moxilo/pictures/picture_stage.h"

namespace moxilo::app {

class BackgroundTasks;
class CaptionSelection;
class CaptionStyling;
class MainWindow;
class PictureDrag;
class PictureIntake;
class PictureOutput;
class StatusLine;

// The parts that work from the window's own controls alone: typing, styling,
// selecting and moving the captions, the picture on stage, copying, saving and
// dragging it, and the status line their failures and progress go to.
struct WindowParts {
    CaptionStyling* styling;
    CaptionSelection* selection;
    PictureOutput* output;
    pictures::PictureStage* stage;
    StatusLine* status;
    PictureDrag* drag;
};
// The parts are children of `window`. A picture that moves goes out as an
// animated GIF written on `exportTasks`, which must outlive the window; still
// without them.
WindowParts wireWindow(MainWindow& window, BackgroundTasks* exportTasks = nullptr);

// The window's parts and those that reach the site or the workers, with the
// library of the user's faces and its "我的表情" window; all are children of
// `window`, and `tasks` must outlive it. The library opens once the window has
// first been painted. Returns where the user's pictures come in.
PictureIntake& wireProgram(MainWindow& window, const catalogue::Site& site, BackgroundTasks& tasks,
                           const FaceKeeping& faces = {});

}  // namespace moxilo::app
