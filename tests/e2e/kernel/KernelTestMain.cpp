// The tests of kernel touchscreens run in a world of their own: a mount
// namespace whose /run is theirs, under umockdev's preload, where the build
// tree is every user's to reach.

#include <gtest/gtest.h>

#include "harness/MockedTouchscreen.h"
#include "harness/TreeForEveryUser.h"

int main(int argc, char **argv) {
    ShowTreeToEveryUser(ZELCAL_BUILD_TREE, argc, argv);
    EnterMockedInputWorld(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
