#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct StartedServer {
    pid_t pid;
    std::string display; // e.g. ":3"
};

// In a child that is about to become a server for a test: its output thrown
// away, a session of its own so that it does not take the test's terminal,
// and its end with the test's, whatever becomes of the test (a crash, an
// abort, a kill). SIGKILL, as a server whose touch panel hung up with the
// test no longer answers SIGTERM.
void BecomeTestServer();

// Starts the X server `command` (its name, then its arguments) on whatever
// display number is free, its output thrown away and in a session of its
// own, with `environment` (NAME=VALUE) added to the test's, and waits until
// it accepts connections. Aborts the test program if it cannot, with `hint`
// in the message.
StartedServer StartXServer(const std::vector<std::string> &command, const std::string &hint,
                           const std::vector<std::string> &environment = {});

// Makes a folder of its own for a test server of this `kind` ("xorg",
// "sway"), which only root may enter, and returns its path. Aborts the test
// program if it cannot.
std::string MakeServerFolder(const char *kind);

// Ends a server (or compositor) started for a test, if it still runs, and
// waits for it, so that its display is free for the next; `pid` is then -1.
void EndTestServer(pid_t &pid);

// Removes a test server's own folder with everything in it, if it has one;
// `dir` is then empty.
void RemoveServerFolder(std::string &dir);
