#include "KernelAxisRange.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

int ReadKernelAxisRange(const char *node, KernelAxisRange &range) {
    // Not a reader of its events: no grab, nothing taken from the driver.
    int fd = open(node, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    input_absinfo x{}, y{};
    int error = 0;
    if (ioctl(fd, EVIOCGABS(ABS_X), &x) != 0 || ioctl(fd, EVIOCGABS(ABS_Y), &y) != 0)
        error = errno ? errno : ENOTTY;
    close(fd);
    if (!error)
        range = {x.minimum, x.maximum, y.minimum, y.maximum};
    return error;
}
