// The test programs that run the built programs begin here: in a world
// where the build tree is every user's to reach (see TreeForEveryUser.h).

#include "TreeForEveryUser.h"

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    ShowTreeToEveryUser(ZELCAL_BUILD_TREE, argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
