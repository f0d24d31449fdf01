#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A process of another user's, as a local user who would stop a check
// could run: opens each of the paths it may, read-only or, with `create`,
// creating it, takes an exclusive lock on each file and folder it opened
// (a shared one where the file is read-only), and holds them until
// released.
struct OtherUserHold {
    pid_t pid = -1;
    int release = -1;
    std::vector<int> errors; // for each path, 0 where it opened it, else the errno
};

OtherUserHold HoldAsUser(uid_t uid, gid_t gid, const std::vector<std::string> &paths,
                         bool create = false);
void Release(OtherUserHold &hold);
