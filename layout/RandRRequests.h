#pragma once

#include "ScreenLayout.h"

#include <X11/Xlib.h>

// The RandR requests the programs need, asked within a batch (see
// xwire/RequestBatch) and spoken through Xlib rather than libXrandr: the
// library, with the two it loads, added about a twentieth to the
// calibration programs' start-up. Each Ask queues one request to RandR,
// whose major code is `opcode`, and returns its place in the batch; each
// Read takes the answer once the batch is finished.

// Whether the server speaks RandR 1.5 or later, which knows monitors.
int AskRandRVersion(Display *d, int opcode);
bool ReadKnowsMonitors(int index);

// The active monitors of screen 0, every one of them, into `layout`
// (monitorCount -1 where the server could not say).
int AskMonitors(Display *d, int opcode);
void ReadMonitors(int index, ScreenLayout &layout);

// The primary output, 0 for none.
int AskPrimaryOutput(Display *d, int opcode);
unsigned long ReadPrimaryOutput(int index);

// The outputs and CRTCs of screen 0, as their configuration stands now: the
// lists of ids go into `layout`, each to be asked about in turn.
int AskScreenResources(Display *d, int opcode);
bool ReadScreenResources(int index, ScreenLayout &layout);

// One output: its name, and its CRTC.
int AskOutputInfo(Display *d, int opcode, unsigned long output);
void ReadOutputInfo(int index, Output &output);
// The same from a whole reply, `size` bytes.
void ReadOutputInfoReply(const unsigned char *data, unsigned long size, Output &output);

// One CRTC: where it is on the screen, its rotation and reflection, and,
// into the outputs of `layout`, which outputs it drives.
int AskCrtcInfo(Display *d, int opcode, unsigned long crtc);
void ReadCrtcInfo(int index, Crtc &crtc, ScreenLayout &layout);

// Asks for RandR's screen-change notification on `window`, which the server
// sends on any change of the monitors, outputs, CRTCs or primary. No reply.
void SelectScreenChanges(Display *d, int opcode, Window window);
