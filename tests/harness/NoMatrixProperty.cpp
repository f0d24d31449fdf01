// Loaded into zelcal-apply with LD_PRELOAD: every device seems to lack the
// coordinate transformation matrix, as a device of a driver that has none
// would. The server's own pointer devices all have it, so the property's
// answer itself stands in for such a device.

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <dlfcn.h>

extern "C" Status XIGetProperty(Display *d, int deviceid, Atom property, long offset, long length,
                                Bool deleteProperty, Atom type, Atom *typeReturn, int *formatReturn,
                                unsigned long *itemsReturn, unsigned long *bytesAfterReturn,
                                unsigned char **data) {
    using Real = Status (*)(Display *, int, Atom, long, long, Bool, Atom, Atom *, int *,
                            unsigned long *, unsigned long *, unsigned char **);
    auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XIGetProperty"));
    Status status = real(d, deviceid, property, offset, length, deleteProperty, type, typeReturn,
                         formatReturn, itemsReturn, bytesAfterReturn, data);
    if (property == XInternAtom(d, "Coordinate Transformation Matrix", True)) {
        if (*data)
            XFree(*data);
        *data = nullptr;
        *typeReturn = None;
        *formatReturn = 0;
        *itemsReturn = 0;
        *bytesAfterReturn = 0;
    }
    return status;
}
