#pragma once

#include <X11/Xlib.h>
#include <cstddef>

// The core protocol's questions, asked within a batch (see RequestBatch):
// each Ask queues one request and returns its place in the batch; each Read
// takes its answer once the batch is finished.

struct ExtensionAnswer {
    bool present;
    int opcode;     // its requests' major code
    int firstEvent; // its first event's code
};
int AskExtension(Display *d, const char *name);
ExtensionAnswer ReadExtension(int index);

// The atom of `name`; with `onlyIfExists`, None where the server has none
// yet.
int AskAtom(Display *d, const char *name, bool onlyIfExists);
Atom ReadAtom(int index);

// An atom's name, cut to `size`; empty where it has none.
int AskAtomName(Display *d, Atom atom);
void ReadAtomName(int index, char *name, std::size_t size);

// Up to `longs` 32-bit units of a window's property, of any type.
struct PropertyAnswer {
    Atom type; // None where the window has no such property
    int format;
    unsigned long items;
    unsigned long bytesAfter;
    const unsigned char *data; // within the batch's reply
};
int AskProperty(Display *d, Window window, Atom property, long longs);
PropertyAnswer ReadProperty(int index);

// A window's size; false where it could not be had.
int AskGeometry(Display *d, Drawable drawable);
bool ReadGeometry(int index, int &width, int &height);
