#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Reads what a child writes into `fd` until it closes it, then closes `fd`
// and waits for the child `pid`; `status` is waitpid's.
std::string ChildOutput(int fd, pid_t pid, int &status);

// What a command printed on its standard output, run without the test's
// preloaded libraries and with `environment` (NAME=VALUE) added; whether it
// ended with status 0.
std::string CommandOutput(const std::vector<std::string> &command,
                          const std::vector<std::string> &environment, bool *succeeded = nullptr);
