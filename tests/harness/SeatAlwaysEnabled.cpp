// Loaded into sway with LD_PRELOAD, so that wlroots 0.15 can use libseat
// 0.7's "noop" backend (no seat daemon, no logind here) under umockdev:
//  - the noop backend never says the seat is enabled, and wlroots waits for
//    it in vain: it is said at once, as the backend's dispatch should have;
//  - the noop seat is named "noop", and libinput then passes over every
//    device of seat0: it is named seat0 (or $ZELCAL_SEAT);
//  - devices are opened without blocking, as a seat daemon hands them over.

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

struct libseat;
struct libseat_seat_listener {
    void (*enable_seat)(libseat *, void *);
    void (*disable_seat)(libseat *, void *);
};

extern "C" libseat *libseat_open_seat(const libseat_seat_listener *listener, void *data) {
    using Real = libseat *(*)(const libseat_seat_listener *, void *);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "libseat_open_seat"));
    libseat *seat = real(listener, data);
    if (seat)
        listener->enable_seat(seat, data);
    return seat;
}

extern "C" const char *libseat_seat_name(libseat *) {
    const char *name = std::getenv("ZELCAL_SEAT");
    return name && *name ? name : "seat0";
}

extern "C" int libseat_open_device(libseat *, const char *path, int *fd) {
    int opened = open(path, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (opened < 0) {
        std::perror(path);
        return -1;
    }
    *fd = opened;
    // The noop backend's device id is its descriptor.
    return opened;
}
