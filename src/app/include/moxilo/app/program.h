#pragma once
// The whole program: the main window with everything it wires, and the work
// that runs off the interface thread. Start-up builds it; shut-down finishes it.

#include <QString>

#include <chrono>
#include <filesystem>
#include <memory>

#include "moxilo/app/background_tasks.h"
#include "moxilo/catalogue/site.h"

namespace moxilo::app {

class MainWindow;
class PictureIntake;

// The library of the user's faces: the folder it lives in (none: no library is
// opened), and whether the faces that leave the program and the catalogue rows
// seen are kept.
struct FaceKeeping {
    std::filesystem::path folder;
    bool keep = true;
};

class Program {
public:
    explicit Program(const catalogue::Site& site, const FaceKeeping& faces = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The window; null once the program has finished.
    [[nodiscard]] const MainWindow* window() const { return window_.get(); }
    void showCentred();
    // Opens the user's picture at `path` as the open dialog would: read on a
    // worker, shown when read, a failure in the status line.
    void openPicture(const QString& path);

    // Closes the window and asks running work to stop, then waits for it at
    // most `bound`; false when some is still running.
    bool finish(std::chrono::milliseconds bound);

private:
    BackgroundTasks tasks_;  // outlives the window and what it wires
    std::unique_ptr<MainWindow> window_;
    PictureIntake* intake_;  // a child of the window
};

}  // namespace moxilo::app
