// Loaded into zelcal-apply with LD_PRELOAD: its change of the device's
// property names a device the server no longer has, as when the panel is
// unplugged between the choice of device and the change. A slave device
// cannot be removed from a running server by any request, so the request
// itself stands in for the unplugging.

#include <X11/extensions/XInput2.h>
#include <dlfcn.h>

namespace {

// XInput's ids go up to 127 on this server; this one is never given out.
constexpr int GoneDeviceId = 250;

} // namespace

extern "C" void XIChangeProperty(Display *d, int, Atom property, Atom type, int format, int mode,
                                 unsigned char *data, int items) {
    using Real = void (*)(Display *, int, Atom, Atom, int, int, unsigned char *, int);
    auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XIChangeProperty"));
    real(d, GoneDeviceId, property, type, format, mode, data, items);
}
