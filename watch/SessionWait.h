#pragma once

#include <poll.h>

// The session's signals end the watcher with status 0, at once, whatever it
// is doing; from now on.
void EndOnSessionSignals();

// poll() until a descriptor is ready or `timeoutMs` has passed (-1: for
// ever); a session's signal meanwhile ends the watcher, through exit().
int WaitForChanges(pollfd *fds, int count, int timeoutMs);
