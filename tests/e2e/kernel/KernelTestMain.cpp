// The tests of kernel touchscreens run in a world of their own: a mount
// namespace whose /run is theirs, under umockdev's preload.

#include <gtest/gtest.h>

#include "harness/MockedTouchscreen.h"

int main(int argc, char **argv) {
    EnterMockedInputWorld(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
