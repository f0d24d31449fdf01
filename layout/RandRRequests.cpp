/*
 * Asks a server's RandR extension about screen 0 and unpacks the answers into a ScreenLayout. Each
 * question is split in two: one function queues a request and returns its index in the batch, and
 * a reading function later takes the reply under that index, so several questions can share a
 * wait. Replies are handled as a fixed part plus trailing bytes, whose length is checked before
 * lists are taken from them. The resource ids must be read before the CRTC replies, because those
 * fill in outputs already listed in the layout.
 */
#include "RandRRequests.h"

#include "xwire/ExtensionRequest.h"
#include "xwire/RequestBatch.h"

#include <X11/Xlibint.h>
#include <X11/extensions/randrproto.h>
#include <cstdlib>
#include <cstring>

// Xlib's request macros want the display called `dpy`.

namespace {

// A reply's fixed part, and the bytes after it.
template <typename Reply> struct Answer {
    Reply reply;
    const unsigned char *rest = nullptr;
    unsigned long restSize = 0;
};
// Copies the fixed part out and leaves `rest` pointing into the batch's own reply, so the trailing
// bytes must be used while the batch still holds them. False means there is no usable answer, and
// `answer` then keeps its initial empty rest.
template <typename Reply> bool Read(int index, Answer<Reply> &answer) {
    const BatchReply *whole = BatchAnswer(index, sizeof answer.reply);
    if (!whole)
        return false;
    std::memcpy(&answer.reply, whole->data, sizeof answer.reply);
    answer.rest = whole->data + sizeof answer.reply;
    answer.restSize = whole->size - sizeof answer.reply;
    return true;
}

// Copies byte by byte, so `at` need not be aligned for a CARD32.
CARD32 Card32At(const unsigned char *at) {
    CARD32 value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The memory comes zeroed, which the readers rely on: a new Monitor starts with outputCount 0 and
// an empty name, a new Output with crtc 0. A count of 0 still allocates one element, so a null
// result can only mean that memory ran out, and the program then aborts. Release it with free.
void *Allocate(std::size_t count, std::size_t size) {
    void *memory = std::calloc(count ? count : 1, size);
    if (!memory)
        std::abort();
    return memory;
}

} // namespace

int AskRandRVersion(Display *dpy, int opcode) {
    auto *req = StartExtensionRequest<xRRQueryVersionReq>(dpy, opcode, X_RRQueryVersion,
                                                          sz_xRRQueryVersionReq);
    // Monitors came with RandR 1.5. A server may answer with the client's version where that is
    // lower than its own, so naming less here would make ReadKnowsMonitors say no.
    req->majorVersion = 1;
    req->minorVersion = 5;
    return Queued(dpy);
}

// An answer of 1.4 gives false, 1.5 or 2.0 gives true; no answer counts as false.
bool ReadKnowsMonitors(int index) {
    Answer<xRRQueryVersionReply> answer;
    return Read(index, answer) && (answer.reply.majorVersion > 1 || answer.reply.minorVersion >= 5);
}

int AskMonitors(Display *dpy, int opcode) {
    auto *req = StartExtensionRequest<xRRGetMonitorsReq>(dpy, opcode, X_RRGetMonitors,
                                                         sz_xRRGetMonitorsReq);
    req->window = static_cast<CARD32>(RootWindow(dpy, 0));
    // Leaves out monitors that are defined but show nothing at the moment.
    req->get_active = xTrue;
    return Queued(dpy);
}

// The old array is freed first, so `layout.monitors` must be null or come from an earlier read.
// The count stays -1 if there is no answer, while an answer that lists no monitor gives 0.
void ReadMonitors(int index, ScreenLayout &layout) {
    std::free(layout.monitors);
    layout.monitors = nullptr;
    layout.monitorCount = -1;
    Answer<xRRGetMonitorsReply> answer;
    if (!Read(index, answer))
        return;
    // Each monitor, then the outputs that drive it; every one the reply
    // holds, however many.
    const unsigned char *at = answer.rest;
    unsigned long left = answer.restSize;
    auto *monitors = static_cast<Monitor *>(Allocate(answer.reply.nmonitors, sizeof(Monitor)));
    int listed = 0;
    // Stops at the number announced or where the bytes run out, whichever comes first; `listed`
    // therefore counts the monitors really unpacked, not those announced.
    for (CARD32 i = 0; i < answer.reply.nmonitors && left >= sz_xRRMonitorInfo; ++i) {
        xRRMonitorInfo info;
        std::memcpy(&info, at, sz_xRRMonitorInfo);
        at += sz_xRRMonitorInfo;
        left -= sz_xRRMonitorInfo;
        Monitor &monitor = monitors[listed++];
        monitor.area = {info.x, info.y, info.width, info.height};
        monitor.millimetresWide = static_cast<int>(info.widthInMillimeters);
        monitor.millimetresHigh = static_cast<int>(info.heightInMillimeters);
        monitor.primary = info.primary != 0;
        monitor.nameAtom = info.name;
        // Steps over every output id, even those there is no room to keep, because the next
        // monitor's record starts right after them. With 10 outputs, 8 are stored but all 40 bytes
        // are passed.
        for (CARD16 o = 0; o < info.noutput && left >= 4; ++o, at += 4, left -= 4)
            if (monitor.outputCount < MaxMonitorOutputs)
                monitor.outputs[monitor.outputCount++] = Card32At(at);
    }
    layout.monitors = monitors;
    layout.monitorCount = listed;
}

int AskPrimaryOutput(Display *dpy, int opcode) {
    auto *req = StartExtensionRequest<xRRGetOutputPrimaryReq>(dpy, opcode, X_RRGetOutputPrimary,
                                                              sz_xRRGetOutputPrimaryReq);
    req->window = static_cast<CARD32>(RootWindow(dpy, 0));
    return Queued(dpy);
}

// A missing answer gives 0, the same as a server that has no primary output set.
unsigned long ReadPrimaryOutput(int index) {
    Answer<xRRGetOutputPrimaryReply> answer;
    return Read(index, answer) ? answer.reply.output : 0;
}

int AskScreenResources(Display *dpy, int opcode) {
    // The "Current" request returns the configuration the server already holds; the plain one may
    // make it probe the outputs again, which can be slow.
    auto *req = StartExtensionRequest<xRRGetScreenResourcesCurrentReq>(
        dpy, opcode, X_RRGetScreenResourcesCurrent, sz_xRRGetScreenResourcesCurrentReq);
    req->window = static_cast<CARD32>(RootWindow(dpy, 0));
    return Queued(dpy);
}

// Empties both lists before reading, so false leaves the layout with no outputs or CRTCs rather
// than old ones. On success only the ids are set; names, areas and rotations stay zero until the
// info replies are read.
bool ReadScreenResources(int index, ScreenLayout &layout) {
    std::free(layout.outputs);
    std::free(layout.crtcs);
    layout.outputs = nullptr;
    layout.crtcs = nullptr;
    layout.outputCount = layout.crtcCount = 0;
    Answer<xRRGetScreenResourcesCurrentReply> answer;
    if (!Read(index, answer))
        return false;
    // The CRTCs come first, then the outputs; modes and names follow.
    const xRRGetScreenResourcesCurrentReply &reply = answer.reply;
    // This one check covers both loops below, which do not test the length again. With 2 CRTCs and
    // 3 outputs, at least 20 bytes must follow the fixed part.
    if (answer.restSize < 4ul * (reply.nCrtcs + reply.nOutputs))
        return false;
    layout.crtcs = static_cast<Crtc *>(Allocate(reply.nCrtcs, sizeof(Crtc)));
    layout.outputs = static_cast<Output *>(Allocate(reply.nOutputs, sizeof(Output)));
    const unsigned char *at = answer.rest;
    for (; layout.crtcCount < reply.nCrtcs; at += 4)
        layout.crtcs[layout.crtcCount++].id = Card32At(at);
    for (; layout.outputCount < reply.nOutputs; at += 4)
        layout.outputs[layout.outputCount++].id = Card32At(at);
    return true;
}

int AskOutputInfo(Display *dpy, int opcode, unsigned long output) {
    auto *req = StartExtensionRequest<xRRGetOutputInfoReq>(dpy, opcode, X_RRGetOutputInfo,
                                                           sz_xRRGetOutputInfoReq);
    req->output = static_cast<CARD32>(output);
    req->configTimestamp = CurrentTime;
    return Queued(dpy);
}

void ReadOutputInfo(int index, Output &output) {
    output.name[0] = '\0';
    const BatchReply *whole = BatchAnswer(index, sizeof(xRRGetOutputInfoReply));
    if (whole)
        ReadOutputInfoReply(whole->data, whole->size, output);
}

// Works on plain bytes, without the batch. If the reply is too short for its own counts, the name
// is left empty and `output.crtc` keeps the value it had.
void ReadOutputInfoReply(const unsigned char *data, unsigned long size, Output &output) {
    output.name[0] = '\0';
    Answer<xRRGetOutputInfoReply> answer;
    if (size < sizeof answer.reply)
        return;
    std::memcpy(&answer.reply, data, sizeof answer.reply);
    answer.rest = data + sizeof answer.reply;
    answer.restSize = size - sizeof answer.reply;
    const xRRGetOutputInfoReply &reply = answer.reply;
    // The CRTCs, modes and clones it may use come before its name.
    unsigned long before = 4ul * (reply.nCrtcs + reply.nModes + reply.nClones);
    if (answer.restSize < before + reply.nameLength)
        return;
    // Leaves room for the terminator: a name of 300 bytes is cut to its first 255.
    unsigned long kept =
        reply.nameLength < sizeof output.name ? reply.nameLength : sizeof output.name - 1;
    std::memcpy(output.name, answer.rest + before, kept);
    output.name[kept] = '\0';
    output.crtc = reply.crtc;
}

int AskCrtcInfo(Display *dpy, int opcode, unsigned long crtc) {
    auto *req = StartExtensionRequest<xRRGetCrtcInfoReq>(dpy, opcode, X_RRGetCrtcInfo,
                                                         sz_xRRGetCrtcInfoReq);
    req->crtc = static_cast<CARD32>(crtc);
    req->configTimestamp = CurrentTime;
    return Queued(dpy);
}

// Call it after ReadScreenResources, with `crtc.id` set, since the outputs are matched by id in
// `layout`. Without an answer the CRTC gets an empty area and no rotation bits, and no output is
// touched.
void ReadCrtcInfo(int index, Crtc &crtc, ScreenLayout &layout) {
    Answer<xRRGetCrtcInfoReply> answer;
    if (!Read(index, answer)) {
        crtc.area = {0, 0, 0, 0};
        crtc.rotation = 0;
        return;
    }
    crtc.area = {answer.reply.x, answer.reply.y, answer.reply.width, answer.reply.height};
    crtc.rotation = answer.reply.rotation;
    // The outputs it drives: which CRTC each output is on, without asking
    // every output.
    for (CARD16 o = 0; o < answer.reply.nOutput && answer.restSize >= 4ul * (o + 1); ++o) {
        const CARD32 id = Card32At(answer.rest + 4 * o);
        for (int i = 0; i < layout.outputCount; ++i)
            if (layout.outputs[i].id == id)
                layout.outputs[i].crtc = crtc.id;
    }
}

// The request has no reply, so there is no index to return and nothing to read later.
void SelectScreenChanges(Display *dpy, int opcode, Window window) {
    auto *req = StartExtensionRequest<xRRSelectInputReq>(dpy, opcode, X_RRSelectInput,
                                                         sz_xRRSelectInputReq);
    req->window = static_cast<CARD32>(window);
    req->enable = RRScreenChangeNotifyMask;
    Sent(dpy);
}
