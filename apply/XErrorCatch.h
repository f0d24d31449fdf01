#pragma once

#include "job/ApplyProblem.h"

#include <X11/Xlib.h>

// Errors of its own requests (a device unplugged between the choice and the
// change, say) are kept, not fatal, so that one application can say so and
// the watcher can wait for the next; each is one line rather than Xlib's
// report of several. A lost connection ends the process in one line too:
// with status 1, or with status 0 for a watcher (`watching`), whose session
// is over.
void CatchXErrors(bool watching);

// Has `hook` said and done before a lost connection ends the process, once:
// a check puts the previous calibration back then. It returns the words
// the line ends with.
void BeforeLosingConnection(const char *(*hook)());

// Forgets the errors caught so far, before an application of its own.
void ForgetXErrors();

// Whether an X error came since the last call; if so, describes the first
// one in `problem` and forgets them all. Call after a step's last round trip.
bool XErrorCaught(ApplyProblem &problem);
