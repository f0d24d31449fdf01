// Loaded into zelcal-apply with LD_PRELOAD: it stops itself (SIGSTOP) once
// its connection to the X server is open, so that a test can hold the
// server before it asks anything, and let it go on with SIGCONT.

#include <X11/Xlib.h>
#include <csignal>
#include <dlfcn.h>

extern "C" Display *XOpenDisplay(const char *name) {
    using Real = Display *(*)(const char *);
    auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XOpenDisplay"));
    Display *display = real(name);
    raise(SIGSTOP);
    return display;
}
