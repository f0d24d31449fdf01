/*
 * Keeps the name of a panel's monitor in a string property on the root window of screen 0. Reading
 * and writing both take the property's atom from a cache that the first request fills. A write
 * reads the record first, so that an unchanged name causes no property event.
 */
#include "AreaRecord.h"

#include <X11/Xatom.h>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// "_ZELCALPU_MONITOR" for zelcalpu.
void PropertyName(const char *program, char (&name)[128]) {
    std::size_t used = std::snprintf(name, sizeof name, "_");
    for (const char *c = program; *c && used < sizeof name - 1; ++c)
        name[used++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    name[used] = '\0';
    std::snprintf(name + used, sizeof name - used, "_MONITOR");
}

} // namespace

namespace {
// One program's record per process.
Atom known = None;
} // namespace

Atom AreaRecordAtom(Display *d, const char *program) {
    // The first `program` settles the atom: later calls return it whatever name they pass.
    if (known == None) {
        char name[128];
        PropertyName(program, name);
        known = XInternAtom(d, name, False);
    }
    return known;
}

Atom KnownAreaRecordAtom() {
    return known;
}

void ReadAreaRecord(Display *d, const char *program, char *name, std::size_t size) {
    name[0] = '\0';
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char *data = nullptr;
    // The length counts 4-byte units: a 256-byte buffer asks for 64. A longer value leaves `after`
    // above 0, and one of exactly 256 bytes fails `items < size`, which keeps room for the
    // terminator; both read as empty.
    if (XGetWindowProperty(d, RootWindow(d, 0), AreaRecordAtom(d, program), 0,
                           static_cast<long>(size / 4), False, XA_STRING, &type, &format, &items,
                           &after, &data) == Success &&
        data && type == XA_STRING && format == 8 && after == 0 && items < size) {
        std::memcpy(name, data, items);
        name[items] = '\0';
    }
    if (data)
        XFree(data);
}

void WriteAreaRecord(Display *d, const char *program, const char *name) {
    char recorded[256];
    ReadAreaRecord(d, program, recorded, sizeof recorded);
    if (std::strcmp(recorded, name) == 0)
        return;
    XChangeProperty(d, RootWindow(d, 0), AreaRecordAtom(d, program), XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(name),
                    static_cast<int>(std::strlen(name)));
}
