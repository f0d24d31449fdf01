#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

struct StartedServer {
    pid_t pid;
    std::string display; // e.g. ":3"
};

// Starts the X server `command` (its name, then its arguments) on whatever
// display number is free, its output thrown away and in a session of its
// own, and waits until it accepts connections. Aborts the test program if it
// cannot, with `hint` in the message.
StartedServer StartXServer(const std::vector<std::string> &command, const std::string &hint);
