// Loaded into zelcal with LD_PRELOAD: its monotonic clock stands still
// from the first time it is read, so that a screen shown for some seconds
// stays until a touch dismisses it, however slowly a test looks at it.

#include <ctime>
#include <dlfcn.h>

namespace {

using Real = int (*)(clockid_t, timespec *);
Real real = nullptr;
timespec first;
bool read = false;

} // namespace

extern "C" int clock_gettime(clockid_t clock, timespec *now) {
    if (!real)
        real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "clock_gettime"));
    const int result = real(clock, now);
    if (result != 0 || clock != CLOCK_MONOTONIC)
        return result;
    if (!read) {
        first = *now;
        read = true;
    }
    *now = first;
    return 0;
}
