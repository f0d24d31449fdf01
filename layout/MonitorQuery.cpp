/*
 * Asks the server for the active monitors of screen 0 and hands them to the choice of the
 * calibration area. QueryActiveMonitors first makes sure of the extension and its version, then
 * reads the monitor list straight off the connection with the display locked. ChooseAmongMonitors
 * strips the result down to bare geometries, and QueryCalibrationArea runs both in turn.
 */
#include "MonitorQuery.h"

#include <X11/Xlibint.h>
#include <X11/extensions/randrproto.h>

namespace {

// Whether the server speaks RandR 1.5 or later; says so once asked. (Xlib's
// request macros want the display called `dpy`.)
bool KnowsMonitors(Display *dpy, int opcode) {
    LockDisplay(dpy);
    xRRQueryVersionReq *req;
    GetReq(RRQueryVersion, req);
    req->reqType = static_cast<CARD8>(opcode);
    req->randrReqType = X_RRQueryVersion;
    req->majorVersion = 1;
    req->minorVersion = 5;
    xRRQueryVersionReply reply;
    // xTrue drops whatever follows the fixed part of the reply, so nothing is left to read.
    bool replied = _XReply(dpy, reinterpret_cast<xReply *>(&reply), 0, xTrue);
    UnlockDisplay(dpy);
    SyncHandle();
    return replied && (reply.majorVersion > 1 || reply.minorVersion >= 5);
}

} // namespace

int QueryActiveMonitors(Display *dpy, ActiveMonitor *monitors, int max) {
    int opcode, event, error;
    // Asking for monitors of a server that does not know them would be an
    // error, and the calibration programs leave errors to Xlib, which ends
    // them.
    if (!XQueryExtension(dpy, RANDR_NAME, &opcode, &event, &error) || !KnowsMonitors(dpy, opcode))
        return -1;

    LockDisplay(dpy);
    xRRGetMonitorsReq *req;
    GetReq(RRGetMonitors, req);
    req->reqType = static_cast<CARD8>(opcode);
    req->randrReqType = X_RRGetMonitors;
    req->window = RootWindow(dpy, 0);
    req->get_active = xTrue;
    xRRGetMonitorsReply reply;
    // xFalse leaves the monitor list on the connection, to be read below before the display is
    // unlocked. The failing path has to unlock as well.
    if (!_XReply(dpy, reinterpret_cast<xReply *>(&reply), 0, xFalse)) {
        UnlockDisplay(dpy);
        SyncHandle();
        return -1;
    }
    // Each monitor, then the outputs that drive it.
    unsigned long left = static_cast<unsigned long>(reply.length) * 4;
    int listed = 0;
    for (CARD32 i = 0; i < reply.nmonitors && left >= sz_xRRMonitorInfo; ++i) {
        xRRMonitorInfo info;
        _XRead(dpy, reinterpret_cast<char *>(&info), sz_xRRMonitorInfo);
        left -= sz_xRRMonitorInfo;
        unsigned long firstOutput = 0;
        // `left` bounds this loop as well as the outer one, so a list shorter than its counts
        // claim ends the reading early.
        for (CARD16 o = 0; o < info.noutput && left >= 4; ++o) {
            CARD32 output;
            _XRead(dpy, reinterpret_cast<char *>(&output), 4);
            left -= 4;
            if (o == 0)
                firstOutput = output;
        }
        // Monitors beyond `max` are read all the same, since their bytes must come off the
        // connection, but they are neither stored nor counted.
        if (listed < max)
            monitors[listed++] = {{{info.x, info.y, info.width, info.height}, info.primary != 0},
                                  info.name,
                                  firstOutput};
    }
    // Bytes left here would be taken for the start of the next reply.
    if (left > 0)
        _XEatData(dpy, left);
    UnlockDisplay(dpy);
    SyncHandle();
    return listed;
}

int ChooseAmongMonitors(Display *d, const ActiveMonitor *monitors, int count, ScreenArea &area) {
    Screen *screen = ScreenOfDisplay(d, 0);
    MonitorGeometry geometries[MaxMonitors];
    // A count of -1 becomes 0, and 70 would become 64, the room in `geometries`.
    int listed = count < 0 ? 0 : count < MaxMonitors ? count : MaxMonitors;
    for (int i = 0; i < listed; ++i)
        geometries[i] = monitors[i].geometry;
    return ChooseCalibrationArea(geometries, listed, screen->width, screen->height, area);
}

ScreenArea QueryCalibrationArea(Display *d) {
    ActiveMonitor monitors[MaxMonitors];
    int count = QueryActiveMonitors(d, monitors, MaxMonitors);
    ScreenArea area;
    ChooseAmongMonitors(d, monitors, count, area);
    return area;
}
