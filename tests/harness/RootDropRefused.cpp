// Loaded into sway with LD_PRELOAD: sway 1.7 refuses to run as root unless
// dropping root fails as it expects, and the tests run as root in a machine
// of their own. setuid(0) and setgid(0) fail; any other id goes to the C
// library.

#include <cerrno>
#include <dlfcn.h>
#include <unistd.h>

extern "C" int setuid(uid_t id) {
    using Real = int (*)(uid_t);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "setuid"));
    if (id == 0) {
        errno = EPERM;
        return -1;
    }
    return real(id);
}

extern "C" int setgid(gid_t id) {
    using Real = int (*)(gid_t);
    static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "setgid"));
    if (id == 0) {
        errno = EPERM;
        return -1;
    }
    return real(id);
}
