#pragma once

#include <string>
#include <sys/types.h>

// Reads what a child writes into `fd` until it closes it, then closes `fd`
// and waits for the child `pid`; `status` is waitpid's.
std::string ChildOutput(int fd, pid_t pid, int &status);
