#pragma once

// A process of its own that outlives its caller, to put back what the
// caller changed where it is killed outright (SIGKILL): it is named
// "zelcal-guard", not after its caller, so that killing the caller by name
// leaves it; it has no terminal, ignores the session's signals, and holds
// nothing of the caller's but what it was given (`closeInGuard`, a lock
// say, is closed in it).
//
// In the caller: the descriptor the guard listens to, or -1 where none
// could be made. In the guard: it waits until that is closed, or
// ReleaseGuard writes to it, then runs `afterwards` with whether the
// caller released it, and ends.
int StartGuard(int closeInGuard, void (*afterwards)(bool released, const void *data),
               const void *data);

// Tells the guard its caller ended as it should, and lets it go.
void ReleaseGuard(int &guard);
