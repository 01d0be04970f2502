// GoogleTest entry for tests that drive real widgets: one QApplication for the
// run, on Qt's offscreen platform unless the caller names another (test
// discovery runs the program without the test's environment). Pictures decode
// within the memory bound the program sets at its start.

#include <QApplication>

#include <gtest/gtest.h>

#include "moxilo/pictures/picture_decode.h"

int main(int argc, char* argv[]) {
    moxilo::pictures::limitPictureMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
