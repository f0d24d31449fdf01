#pragma once

#include <X11/Xlib.h>
#include <cstddef>

// Where zelcal-apply last mapped a program's panel: the name of the monitor
// or output, kept on the root window of screen 0 in a property of that
// program's own (each program serves a panel of its own), for as long as
// the server runs, like the matrix itself. The calibration programs read it
// to calibrate where the touches arrive.

// The property's atom, made if need be. One round trip, the first time.
Atom AreaRecordAtom(Display *d, const char *program);

// The atom, where it was asked for already; None otherwise. No round trip:
// for telling the record's changes from other properties'.
Atom KnownAreaRecordAtom();

// The name recorded for `program`, empty where there is none. One round
// trip, after the atom's.
void ReadAreaRecord(Display *d, const char *program, char *name, std::size_t size);

// Records `name` for `program`, unless it is recorded already.
void WriteAreaRecord(Display *d, const char *program, const char *name);
