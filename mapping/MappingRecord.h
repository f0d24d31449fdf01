#pragma once

#include <X11/Xlib.h>

// Where zelcal-apply maps a program's panel, kept on the root window of
// screen 0 in properties of that program's own (each program serves a
// panel of its own), for as long as the server runs, like the matrix
// itself: the monitor the user chose (a STRING, its name) and the panel it
// last set the matrix of (an INTEGER, its XInput id). The calibration
// programs read them to calibrate where the touches arrive and to know the
// panel whose mapping they measure through.

// "_ZELCALPU_MONITOR" and "_ZELCALPU_PANEL" for zelcalpu.
struct RecordName {
    char monitor[128];
    char panel[128];
};
RecordName RecordNamesOf(const char *program);

// Records `name` as the program's monitor, in the property `record`.
void WriteMonitorRecord(Display *d, Atom record, const char *name);

// Records the device `id` as the program's panel, in the property `record`.
void WritePanelRecord(Display *d, Atom record, int id);
