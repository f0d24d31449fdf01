#pragma once

#include "EndingWords.h"
#include "RunState.h"

// The titles of the endings shown on the screen.
extern const char *const Kept;
extern const char *const Back;
extern const char *const Stays;
extern const char *const NotStarted;
extern const char *const NotKept; // the root part gone: what it wrote, its guard puts back

// The end: the root part told so, the matrix's guard let go.
[[noreturn]] void End(int status);

// One line, on standard error and, where there is a display and a
// `title`, on the screen, and the end with status 1. Before anything is
// shown, what the run changed is put back: the panel's matrix on X, and,
// by the root part, every file; where the root part could not, the line
// says so.
[[noreturn]] __attribute__((format(printf, 2, 3))) void Stop(const char *title, const char *format,
                                                             ...);

// The line, on standard error, after a calibration that kept nothing, with
// everything back as it was (the root part has refused it); on the screen,
// `plain`'s words and, where it offers one, the place to touch to try again
// at once, with the same root part and no second password. True where the
// user touched it; else the run ends with status 1.
__attribute__((format(printf, 2, 3))) bool EndOrTryAgain(const PlainWords &plain,
                                                         const char *format, ...);
