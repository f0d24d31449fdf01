#include "RandRRequests.h"

#include <X11/Xlibint.h>
#include <X11/extensions/randrproto.h>
#include <cstring>

// Xlib's request macros want the display called `dpy`.

namespace {

// Locks the display and starts a RandR request: the extension's code,
// RandR's own for the request, and room for the rest, which the caller
// fills in.
template <typename Request>
Request *StartRequest(Display *dpy, int opcode, CARD8 minor, std::size_t size) {
    LockDisplay(dpy);
    auto *req = static_cast<Request *>(_XGetRequest(dpy, minor, size));
    req->reqType = static_cast<CARD8>(opcode);
    req->randrReqType = minor;
    return req;
}

// Whether the server speaks RandR 1.5 or later, asked once.
bool KnowsMonitors(Display *dpy, int opcode) {
    auto *req =
        StartRequest<xRRQueryVersionReq>(dpy, opcode, X_RRQueryVersion, sz_xRRQueryVersionReq);
    req->majorVersion = 1;
    req->minorVersion = 5;
    xRRQueryVersionReply reply;
    bool replied = _XReply(dpy, reinterpret_cast<xReply *>(&reply), 0, xTrue);
    UnlockDisplay(dpy);
    SyncHandle();
    return replied && (reply.majorVersion > 1 || reply.minorVersion >= 5);
}

// The end of a request whose reply was read in part: the rest of it, if
// any, is skipped, and the display unlocked.
void Finish(Display *dpy, unsigned long left) {
    if (left > 0)
        _XEatData(dpy, left);
    UnlockDisplay(dpy);
    SyncHandle();
}

// Reads `size` bytes of a reply's rest into `into`, where that many are
// left; returns whether they were.
bool ReadPart(Display *dpy, unsigned long &left, void *into, unsigned long size) {
    if (left < size)
        return false;
    _XRead(dpy, static_cast<char *>(into), static_cast<long>(size));
    left -= size;
    return true;
}

} // namespace

const RandR &RandROf(Display *dpy) {
    static Display *asked = nullptr;
    static RandR randr;
    if (asked != dpy) {
        int error;
        randr = {};
        randr.present = XQueryExtension(dpy, RANDR_NAME, &randr.opcode, &randr.eventBase, &error);
        // Asking a server that does not know monitors for them would be an
        // error, and the calibration programs leave errors to Xlib, which
        // ends them.
        randr.monitors = randr.present && KnowsMonitors(dpy, randr.opcode);
        asked = dpy;
    }
    return randr;
}

int QueryActiveMonitors(Display *dpy, ActiveMonitor *monitors, int max) {
    const RandR &randr = RandROf(dpy);
    if (!randr.monitors)
        return -1;
    auto *req =
        StartRequest<xRRGetMonitorsReq>(dpy, randr.opcode, X_RRGetMonitors, sz_xRRGetMonitorsReq);
    req->window = RootWindow(dpy, 0);
    req->get_active = xTrue;
    xRRGetMonitorsReply reply;
    if (!_XReply(dpy, reinterpret_cast<xReply *>(&reply), 0, xFalse)) {
        Finish(dpy, 0);
        return -1;
    }
    // Each monitor, then the outputs that drive it.
    unsigned long left = static_cast<unsigned long>(reply.length) * 4;
    int listed = 0;
    for (CARD32 i = 0; i < reply.nmonitors; ++i) {
        xRRMonitorInfo info;
        if (!ReadPart(dpy, left, &info, sz_xRRMonitorInfo))
            break;
        ActiveMonitor monitor{
            {info.x, info.y, info.width, info.height}, info.primary != 0, info.name, 0, {}};
        for (CARD16 o = 0; o < info.noutput; ++o) {
            CARD32 output;
            if (!ReadPart(dpy, left, &output, 4))
                break;
            if (monitor.outputCount < MaxMonitorOutputs)
                monitor.outputs[monitor.outputCount++] = output;
        }
        if (listed < max)
            monitors[listed++] = monitor;
    }
    Finish(dpy, left);
    return listed;
}

unsigned long QueryPrimaryOutput(Display *dpy) {
    const RandR &randr = RandROf(dpy);
    if (!randr.present)
        return 0;
    auto *req = StartRequest<xRRGetOutputPrimaryReq>(dpy, randr.opcode, X_RRGetOutputPrimary,
                                                     sz_xRRGetOutputPrimaryReq);
    req->window = RootWindow(dpy, 0);
    xRRGetOutputPrimaryReply reply;
    unsigned long output = 0;
    if (_XReply(dpy, reinterpret_cast<xReply *>(&reply), 0, xTrue))
        output = reply.output;
    Finish(dpy, 0);
    return output;
}

bool QueryScreenOutputs(Display *dpy, ScreenOutputs &outputs) {
    const RandR &randr = RandROf(dpy);
    outputs.count = 0;
    if (!randr.present)
        return false;
    auto *req = StartRequest<xRRGetScreenResourcesCurrentReq>(
        dpy, randr.opcode, X_RRGetScreenResourcesCurrent, sz_xRRGetScreenResourcesCurrentReq);
    req->window = RootWindow(dpy, 0);
    xRRGetScreenResourcesCurrentReply reply;
    if (!_XReply(dpy, reinterpret_cast<xReply *>(&reply), 0, xFalse)) {
        Finish(dpy, 0);
        return false;
    }
    outputs.config = reply.configTimestamp;
    // The CRTCs come first, then the outputs; modes and names follow.
    unsigned long left = static_cast<unsigned long>(reply.length) * 4;
    bool read = true;
    for (CARD16 i = 0; read && i < reply.nCrtcs; ++i) {
        CARD32 crtc;
        read = ReadPart(dpy, left, &crtc, 4);
    }
    for (CARD16 i = 0; read && i < reply.nOutputs; ++i) {
        CARD32 output;
        read = ReadPart(dpy, left, &output, 4);
        if (read && outputs.count < MaxOutputs)
            outputs.ids[outputs.count++] = output;
    }
    Finish(dpy, left);
    return read;
}

bool QueryOutputInfo(Display *dpy, unsigned long output, unsigned long config, OutputInfo &info) {
    const RandR &randr = RandROf(dpy);
    info = {};
    if (!randr.present)
        return false;
    auto *req = StartRequest<xRRGetOutputInfoReq>(dpy, randr.opcode, X_RRGetOutputInfo,
                                                  sz_xRRGetOutputInfoReq);
    req->output = static_cast<CARD32>(output);
    req->configTimestamp = static_cast<CARD32>(config);
    xRRGetOutputInfoReply reply;
    // The reply is longer than the 32 bytes every reply starts with.
    constexpr unsigned long Extra = sz_xRRGetOutputInfoReply - 32;
    if (!_XReply(dpy, reinterpret_cast<xReply *>(&reply), Extra >> 2, xFalse)) {
        Finish(dpy, 0);
        return false;
    }
    unsigned long length = static_cast<unsigned long>(reply.length) * 4;
    unsigned long left = length > Extra ? length - Extra : 0;
    info.crtc = reply.crtc;
    // The CRTCs, modes and clones it may use come before its name.
    unsigned long before = 4ul * (reply.nCrtcs + reply.nModes + reply.nClones);
    bool read = left >= before + reply.nameLength;
    if (read) {
        _XEatData(dpy, before);
        left -= before;
        unsigned long kept =
            reply.nameLength < sizeof info.name ? reply.nameLength : sizeof info.name - 1;
        ReadPart(dpy, left, info.name, kept);
        info.name[kept] = '\0';
    }
    Finish(dpy, left);
    return read;
}

bool QueryCrtcInfo(Display *dpy, unsigned long crtc, unsigned long config, CrtcInfo &info) {
    const RandR &randr = RandROf(dpy);
    info = {};
    if (!randr.present || crtc == 0)
        return false;
    auto *req =
        StartRequest<xRRGetCrtcInfoReq>(dpy, randr.opcode, X_RRGetCrtcInfo, sz_xRRGetCrtcInfoReq);
    req->crtc = static_cast<CARD32>(crtc);
    req->configTimestamp = static_cast<CARD32>(config);
    xRRGetCrtcInfoReply reply;
    if (!_XReply(dpy, reinterpret_cast<xReply *>(&reply), 0, xFalse)) {
        Finish(dpy, 0);
        return false;
    }
    info.area = {reply.x, reply.y, reply.width, reply.height};
    info.rotation = reply.rotation;
    Finish(dpy, static_cast<unsigned long>(reply.length) * 4);
    return true;
}

void SelectScreenChanges(Display *dpy, Window window) {
    const RandR &randr = RandROf(dpy);
    if (!randr.present)
        return;
    auto *req =
        StartRequest<xRRSelectInputReq>(dpy, randr.opcode, X_RRSelectInput, sz_xRRSelectInputReq);
    req->window = static_cast<CARD32>(window);
    req->enable = RRScreenChangeNotifyMask;
    UnlockDisplay(dpy);
    SyncHandle();
}
