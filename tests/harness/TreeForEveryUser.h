#pragma once

#include <string>

// The tests run programs as other users (nobody; the desktop tests' user
// and administrator, through polkit): the programs of the tests' build,
// their sandbox and the libraries preloaded into them must be theirs to
// reach. A build tree under a folder only its owner may enter (a home
// folder of mode 0700, as Debian makes them) is not, and the sandbox's
// paths are compiled into the programs: they cannot move.
//
// Where a folder on the way to `tree` is closed to others, puts the test
// program (and everything it starts) in a mount namespace of its own in
// which each such folder is shown by an empty file system of mode 0755,
// holding only the one folder the way goes on through, bound back at the
// same path; nothing else of it is seen there. Folders on the machine keep
// their modes. Elsewhere, run by a user other than root (who runs every
// program as itself), and for listing the tests, changes nothing. Must run
// first, before any thread.
void ShowTreeToEveryUser(const std::string &tree, int argc, char **argv);
