// GoogleTest entry for plain tests that decode pictures: the memory bound a
// decode may take is set as the program sets it, once before any thread starts.

#include <gtest/gtest.h>

#include "moxilo/pictures/picture_decode.h"

int main(int argc, char* argv[]) {
    moxilo::pictures::limitPictureMemory();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
