#pragma once
// The benchmarks' baseline window (see minimal_window.cpp), for the programs that show it.

#include <QStringList>

#include <functional>

namespace moxilo::bench {

// Shows the minimal window until it is closed, and returns the application's exit code.
// `beforeShow` runs once the application exists, before the window is made, with the
// command line.
int runMinimalWindow(int& argc, char* argv[],
                     const std::function<void(const QStringList& arguments)>& beforeShow = {});

}  // namespace moxilo::bench
