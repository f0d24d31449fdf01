/*
 * Gives the calling process its own mount namespace with a fresh tmpfs on /run.
 */
#include "RunOfItsOwn.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

void EnterRunOfItsOwn() {
    const char *failed = nullptr;
    // The private remount must precede the tmpfs: on a shared tree the new /run would spread to
    // the machine's namespace.
    if (unshare(CLONE_NEWNS) != 0)
        failed = "no mount namespace of its own (needs root)";
    else if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
             mount("zelcal-run", "/run", "tmpfs", 0, "mode=755") != 0)
        failed = "no /run of its own";
    if (!failed)
        return;
    std::fprintf(stderr, "cannot run the tests in a world of their own: %s: %s\n", failed,
                 std::strerror(errno));
    std::abort();
}
