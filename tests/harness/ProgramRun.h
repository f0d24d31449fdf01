#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

struct ProgramOptions {
    std::string display;                  // DISPLAY for the program; empty to unset it
    bool displayEmpty = false;            // DISPLAY set, but to nothing
    rlim_t fileSizeLimit = RLIM_INFINITY; // RLIMIT_FSIZE, in bytes
    bool unprivileged = false;            // run as nobody when started as root
    std::vector<std::string> arguments;   // given to the program after its name
    std::vector<std::string> wrapper;     // a command to run the program under, e.g. valgrind
    std::vector<std::string> environment; // NAME=VALUE, added to the test's own
    // Where its standard output goes: a pipe the test reads (empty), a file
    // such as /dev/full, or "closed" for none at all.
    std::string standardOutput;
    bool standardErrorClosed = false; // its standard error closed, not a pipe
    // Run as this user, with its groups, when started as root; empty for
    // the test's own.
    std::string user;
    // A terminal for its standard input, in a session of its own whose
    // controlling terminal it is, as a user at a terminal has: a typist at
    // it answers each "Password:" asked there with `password`.
    bool terminal = false;
    std::string password;
};

struct RunningProgram {
    pid_t pid = -1;
    // Read ends of pipes rather than files, so that a file-size limit on the
    // program cannot keep its messages from the test.
    int outFd = -1;
    int errFd = -1;
    std::string out;
    std::string err;
    // With a terminal: everything shown on it, from the typist.
    int terminalFd = -1;
    std::string terminal;
};

// How a program ended: its exit status, or the signal that ended it.
struct ProgramEnd {
    bool exited = false;
    int status = -1;
    int signal = 0;
};

RunningProgram StartProgram(const std::string &path, const ProgramOptions &options);

// Waits for the program to end; kills it and returns nothing if it has not
// ended within `limit`.
std::optional<ProgramEnd> WaitForEnd(RunningProgram &program,
                                     std::chrono::milliseconds limit = std::chrono::seconds(30));

// Whether it is still running, without waiting.
bool StillRunning(RunningProgram &program, ProgramEnd *end = nullptr);

void KillProgram(RunningProgram &program);

// What the program printed so far.
std::string StandardOutput(RunningProgram &program);
std::string StandardError(RunningProgram &program);
// What its terminal showed so far.
std::string TerminalText(RunningProgram &program);

// How many times `shown`, a terminal's text, asks for a password, as PAM
// asks in English or in German.
std::size_t PasswordPromptsIn(const std::string &shown);

// Whether an unprivileged run can reach `path`: the nobody user must be able
// to search every directory above it.
bool ReachableUnprivileged(const std::string &path);
