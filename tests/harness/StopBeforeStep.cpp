// Loaded into zelcal with LD_PRELOAD: it stops itself (SIGSTOP) just before
// it sends its root part the step ZELCAL_STOP_BEFORE_STEP names ("assume",
// "write", ...), so that a test can kill either of them between two steps,
// and let it go on with SIGCONT.

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

namespace {

using Real = ssize_t (*)(int, const void *, size_t);
Real real = nullptr;

bool IsStep(const void *buffer, size_t count, const char *step) {
    const size_t length = std::strlen(step);
    const char *bytes = static_cast<const char *>(buffer);
    return count > length && std::memcmp(bytes, step, length) == 0 &&
           (bytes[length] == ' ' || bytes[length] == '\n');
}

} // namespace

extern "C" ssize_t write(int fd, const void *buffer, size_t count) {
    if (!real)
        real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "write"));
    const char *step = std::getenv("ZELCAL_STOP_BEFORE_STEP");
    if (step && *step && IsStep(buffer, count, step))
        raise(SIGSTOP);
    return real(fd, buffer, count);
}
