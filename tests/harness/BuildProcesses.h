#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A process's state, as the kernel has it: 'S', 'T' (stopped), 'Z' (ended,
// not yet reaped), ...; '?' where there is no such process.
char ProcessState(pid_t pid);

// The processes of that name (as the kernel has it, cut at 15 bytes) that
// have not ended, run from a program in `programs` (a build's sandbox):
// another build's tests may run beside these, with programs of the same
// names, and theirs are not these tests' to look at or to kill.
std::vector<pid_t> ProcessesNamed(const std::string &name, const std::string &programs);
