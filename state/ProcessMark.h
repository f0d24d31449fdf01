#pragma once

// A process as another may tell it from its pid's later owner: its pid and
// when it started, in the kernel's clock ticks since boot.
struct ProcessMark {
    int pid = -1; // -1 for none
    unsigned long long started = 0;
};

// This process's.
ProcessMark OwnProcessMark();

// Whether the process is still there, as any user may tell: the one that
// started then under that pid, and not ended. A process whose start cannot
// be read (a /proc that hides other users' processes) counts as there
// while its pid is.
bool ProcessStillThere(const ProcessMark &mark);

// A descriptor that poll() finds readable once the process has ended, or
// at once where it has ended already; -1 where none can be had.
int ProcessEndFd(const ProcessMark &mark);
