#pragma once

#include <chrono>
#include <sys/types.h>
#include <vector>

// What the benchmarks read off a process and their own clock.

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d);
double Median(std::vector<double> values);

// A field of /proc/PID/status in kB, such as "VmRSS:"; -1 where there is
// none.
long StatusField(pid_t pid, const char *field);

// The CPU time the process has used, user and system, in milliseconds.
double CpuMs(pid_t pid);
