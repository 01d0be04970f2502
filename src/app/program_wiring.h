#pragma once
// The parts of the program around its window, made and wired in one place:
// the catalogue, the face preview, the user's pictures in, the window's
// actions, and the one owner of the failure text. The program uses it; tests
// use it to drive the whole window with workers of their own.

#include "moxilo/catalogue/site.h"

namespace moxilo::app {

class BackgroundTasks;
class MainWindow;

// The parts are children of `window`; `tasks` must outlive it.
void wireProgram(MainWindow& window, const catalogue::Site& site, BackgroundTasks& tasks);

}  // namespace moxilo::app
