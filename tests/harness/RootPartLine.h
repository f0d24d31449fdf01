#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// zelcal's part that runs as root, driven by hand over its pipe as zelcal
// drives it, or as anyone who could reach it might: started as the test's
// own child (root), or through pkexec by `user`, as zelcal starts it: a
// process of the user's own runs pkexec and waits for it, its parent.
struct RootPartLine {
    pid_t pid = -1;
    int steps = -1;   // its standard input
    int answers = -1; // its standard output
};

// `program` with `arguments`, and `environment` (NAME=VALUE) added to the
// test's own; through pkexec as `user` where one is named, whose polkit
// must let it in without asking.
RootPartLine StartRootPart(const std::string &program, const std::vector<std::string> &arguments,
                           const std::vector<std::string> &environment,
                           const std::string &user = "");

// The next line it says, without its line break; "(nothing)" where it ended
// first, or said nothing for two minutes.
std::string NextAnswer(RootPartLine &line);

// Bytes sent as they are; then the next line it says.
std::string SayToRootPart(RootPartLine &line, const std::string &bytes);

// Bytes sent, and no answer waited for.
bool SendToRootPart(RootPartLine &line, const std::string &bytes);

// Its input closed, as where zelcal goes; waits for its end: its status, or
// -1 for a signal.
int EndRootPart(RootPartLine &line);
