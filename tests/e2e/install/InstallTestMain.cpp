// The tests of the install run in a world of their own: a mount namespace
// whose /run is theirs, for the system bus and the records of logins.

#include <gtest/gtest.h>

#include "harness/RunOfItsOwn.h"

#include <cstring>

int main(int argc, char **argv) {
    // Listing the tests starts nothing.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    if (!listing)
        EnterRunOfItsOwn();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
