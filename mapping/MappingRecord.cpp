/*
 * Names the root window properties that hold a program's monitor and panel, and writes them. Both
 * writers replace the old value, and take the property's atom from the caller.
 */
#include "MappingRecord.h"

#include <X11/Xatom.h>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// "_ZELCALPU_" followed by `what`.
void PropertyName(const char *program, const char *what, char (&name)[128]) {
    std::size_t used = std::snprintf(name, sizeof name, "_");
    // Stops one short of the buffer's end to leave room for the terminator; a long program name is
    // cut.
    for (const char *c = program; *c && used < sizeof name - 1; ++c)
        name[used++] = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    name[used] = '\0';
    std::snprintf(name + used, sizeof name - used, "_%s", what);
}

} // namespace

RecordName RecordNamesOf(const char *program) {
    RecordName names;
    PropertyName(program, "MONITOR", names.monitor);
    PropertyName(program, "PANEL", names.panel);
    return names;
}

void WriteMonitorRecord(Display *d, Atom record, const char *name) {
    // The length leaves out the terminator, so a reader must add its own.
    XChangeProperty(d, RootWindow(d, 0), record, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(name),
                    static_cast<int>(std::strlen(name)));
}

void WritePanelRecord(Display *d, Atom record, int id) {
    // Xlib takes 32-bit items as longs.
    long value = id;
    XChangeProperty(d, RootWindow(d, 0), record, XA_INTEGER, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&value), 1);
}
