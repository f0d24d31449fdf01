#include "PanelTouches.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <poll.h>
#include <unistd.h>

namespace {

bool HasAxis(libevdev *device, unsigned code) {
    return libevdev_has_event_code(device, EV_ABS, code);
}

long Milliseconds(long seconds, long fraction, long perMillisecond) {
    return seconds * 1000 + fraction / perMillisecond;
}

// When the frame that `report` ends was reported.
long FrameTime(const PanelTouches &panel, const input_event &report) {
    if (panel.ownTimes)
        return Milliseconds(report.input_event_sec, report.input_event_usec, 1000);
    // The kernel stamps them with the wall clock, which may jump: the time
    // they are read is the nearer one.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return Milliseconds(now.tv_sec, now.tv_nsec, 1000000);
}

// The panel as libevdev's state has it after the frame.
PanelFrame FrameOf(const PanelTouches &panel, const input_event &report) {
    libevdev *device = panel.device;
    if (panel.legacy)
        return {libevdev_get_event_value(device, EV_KEY, BTN_TOUCH) != 0,
                libevdev_get_event_value(device, EV_ABS, ABS_X),
                libevdev_get_event_value(device, EV_ABS, ABS_Y), FrameTime(panel, report)};
    return {libevdev_get_slot_value(device, 0, ABS_MT_TRACKING_ID) >= 0,
            libevdev_get_slot_value(device, 0, ABS_MT_POSITION_X),
            libevdev_get_slot_value(device, 0, ABS_MT_POSITION_Y), FrameTime(panel, report)};
}

// An unplugged or revoked device says so to poll(), where a read may find
// only that nothing has come.
bool HungUp(const PanelTouches &panel) {
    pollfd node{panel.fd, POLLIN, 0};
    return poll(&node, 1, 0) == 1 && (node.revents & (POLLHUP | POLLERR | POLLNVAL));
}

} // namespace

int OpenPanelTouches(const char *node, PanelTouches &panel) {
    panel = PanelTouches{};
    panel.fd = -1;
    // Read-only and no grab: the X server or the compositor goes on reading
    // the same device.
    const int fd = open(node, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    libevdev *device = nullptr;
    if (const int error = libevdev_new_from_fd(fd, &device)) {
        close(fd);
        return -error;
    }
    const bool legacy = HasAxis(device, ABS_X) && HasAxis(device, ABS_Y) &&
                        libevdev_has_event_code(device, EV_KEY, BTN_TOUCH);
    const bool slots = HasAxis(device, ABS_MT_SLOT) && HasAxis(device, ABS_MT_TRACKING_ID) &&
                       HasAxis(device, ABS_MT_POSITION_X) && HasAxis(device, ABS_MT_POSITION_Y);
    if (!legacy && !slots) {
        libevdev_free(device);
        close(fd);
        // As the kernel answers a question about an axis a device lacks.
        return EINVAL;
    }
    panel.fd = fd;
    panel.device = device;
    panel.legacy = legacy;
    const unsigned x = legacy ? ABS_X : ABS_MT_POSITION_X;
    const unsigned y = legacy ? ABS_Y : ABS_MT_POSITION_Y;
    panel.range = {libevdev_get_abs_minimum(device, x), libevdev_get_abs_maximum(device, x),
                   libevdev_get_abs_minimum(device, y), libevdev_get_abs_maximum(device, y)};
    // The kernel stamps each reader's events with the clock it asks for
    // (since Linux 3.4); by default, the wall clock's.
    panel.ownTimes = libevdev_set_clock_id(device, CLOCK_MONOTONIC) == 0;
    const input_event now{};
    const PanelFrame frame = FrameOf(panel, now);
    panel.progress = {frame.touching, false, frame.x, frame.y, frame.ms};
    return 0;
}

int PanelTouchesFd(const PanelTouches &panel) {
    return panel.fd;
}

TouchRead NextPanelTouch(PanelTouches &panel, RawTouch &touch) {
    for (;;) {
        input_event event{};
        const int status = libevdev_next_event(
            panel.device, panel.syncing ? LIBEVDEV_READ_FLAG_SYNC : LIBEVDEV_READ_FLAG_NORMAL,
            &event);
        if (status == -EAGAIN) {
            if (!panel.syncing)
                return HungUp(panel) ? TouchRead::Gone : TouchRead::Nothing;
            // The device's state is read whole: the events go on.
            panel.syncing = false;
            continue;
        }
        if (status == -EINTR)
            continue;
        // ENODEV where it was unplugged or revoked; any other failure leaves
        // nothing to read either.
        if (status < 0)
            return TouchRead::Gone;
        if (event.type != EV_SYN)
            continue;
        if (event.code == SYN_DROPPED) {
            // The kernel's buffer for this reader ran over: libevdev gives
            // what changed meanwhile as events, from the device's state,
            // ending in a frame of their own.
            panel.syncing = true;
            continue;
        }
        if (event.code == SYN_REPORT && TouchEndedBy(panel.progress, FrameOf(panel, event), touch))
            return TouchRead::Touch;
    }
}

void ForgetPanelTouches(PanelTouches &panel) {
    RawTouch ignored;
    while (NextPanelTouch(panel, ignored) == TouchRead::Touch) {
    }
    ForgetTouchUnderWay(panel.progress);
}

void ClosePanelTouches(PanelTouches &panel) {
    if (panel.device)
        libevdev_free(panel.device);
    if (panel.fd >= 0)
        close(panel.fd);
    panel = PanelTouches{};
    panel.fd = -1;
}
