// The minimal window alone: the start-up and memory baseline.

#include "minimal_window.h"

int main(int argc, char* argv[]) {
    return moxilo::bench::runMinimalWindow(argc, argv);
}
