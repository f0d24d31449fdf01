/*
 * Puts core X questions to the server without waiting on each one. Every asking function locks the
 * display, writes one request into Xlib's buffer and ends in Queued, which notes the expected
 * reply, unlocks and returns its index. After FinishBatch, the reading functions take that index
 * and decode the kept reply through Answer. A failed request and a reply shorter than its
 * structure both come back as the empty answer.
 */
#include "CoreRequests.h"

#include "ExtensionRequest.h"
#include "RequestBatch.h"

#include <X11/Xlibint.h>
#include <cstring>

// Xlib's request macros want the display called `dpy`.

namespace {

// The reply at `index` as the protocol's structure, where it is whole.
template <typename Reply> bool Answer(int index, Reply &reply, const BatchReply **whole = nullptr) {
    // The size asked for covers the whole structure, so the copy below never reads past the reply.
    const BatchReply *answer = BatchAnswer(index, sizeof reply);
    if (!answer)
        return false;
    std::memcpy(&reply, answer->data, sizeof reply);
    if (whole)
        *whole = answer;
    return true;
}

// A request that carries a name after its fixed part, padded as the
// protocol wants; `fill` sets the rest of the fixed part.
template <typename Request, typename Fill>
int AskNamed(Display *dpy, CARD8 code, const char *name, Fill fill) {
    long length = static_cast<long>(std::strlen(name));
    LockDisplay(dpy);
    auto *req = static_cast<Request *>(_XGetRequest(dpy, code, sizeof(Request)));
    req->nbytes = static_cast<CARD16>(length);
    // The length counts 4-byte units, and _XGetRequest has already entered the fixed part. The 15
    // bytes of "XInputExtension" add (15 + 3) >> 2 = 4 units.
    req->length += static_cast<CARD16>((length + 3) >> 2);
    // Must come before Data, which may send the buffer off when the name does not fit in it; `req`
    // is not to be written after that.
    fill(*req);
    Data(dpy, name, length);
    return Queued(dpy);
}

} // namespace

int AskExtension(Display *dpy, const char *name) {
    return AskNamed<xQueryExtensionReq>(dpy, X_QueryExtension, name, [](xQueryExtensionReq &) {});
}

ExtensionAnswer ReadExtension(int index) {
    xQueryExtensionReply reply;
    if (!Answer(index, reply) || !reply.present)
        return {false, 0, 0};
    return {true, reply.major_opcode, reply.first_event};
}

int AskAtom(Display *dpy, const char *name, bool onlyIfExists) {
    return AskNamed<xInternAtomReq>(dpy, X_InternAtom, name, [&](xInternAtomReq &req) {
        req.onlyIfExists = onlyIfExists ? xTrue : xFalse;
    });
}

Atom ReadAtom(int index) {
    xInternAtomReply reply;
    return Answer(index, reply) ? reply.atom : None;
}

int AskAtomName(Display *dpy, Atom atom) {
    LockDisplay(dpy);
    xResourceReq *req;
    GetResReq(GetAtomName, atom, req);
    return Queued(dpy);
}

void ReadAtomName(int index, char *name, std::size_t size) {
    name[0] = '\0';
    xGetAtomNameReply reply;
    const BatchReply *whole;
    if (!Answer(index, reply, &whole) || size == 0)
        return;
    std::size_t length = reply.nameLength;
    // The length is the server's word, so it is held against the bytes that really came.
    if (sizeof reply + length > whole->size)
        return;
    if (length > size - 1)
        length = size - 1;
    std::memcpy(name, whole->data + sizeof reply, length);
    name[length] = '\0';
}

int AskProperty(Display *dpy, Window window, Atom property, long longs) {
    LockDisplay(dpy);
    xGetPropertyReq *req;
    GetReq(GetProperty, req);
    req->window = static_cast<CARD32>(window);
    req->property = static_cast<CARD32>(property);
    req->type = AnyPropertyType;
    req->c_delete = xFalse;
    req->longOffset = 0;
    req->longLength = static_cast<CARD32>(longs);
    return Queued(dpy);
}

PropertyAnswer ReadProperty(int index) {
    PropertyAnswer answer{None, 0, 0, 0, nullptr};
    xGetPropertyReply reply;
    const BatchReply *whole;
    if (!Answer(index, reply, &whole) || reply.propertyType == None)
        return answer;
    // The format is in bits per item: 3 items of format 32 take 12 bytes.
    unsigned long bytes = reply.nItems * (reply.format / 8);
    if (reply.format % 8 != 0 || sizeof reply + bytes > whole->size)
        return answer;
    // Points into the batch, so it lasts until the next StartBatch. Items of format 32 lie 4 bytes
    // apart here, not as the longs XGetWindowProperty gives.
    answer = {reply.propertyType, reply.format, reply.nItems, reply.bytesAfter,
              whole->data + sizeof reply};
    return answer;
}

int AskGeometry(Display *dpy, Drawable drawable) {
    LockDisplay(dpy);
    xResourceReq *req;
    GetResReq(GetGeometry, drawable, req);
    return Queued(dpy);
}

// On failure `width` and `height` keep what they held.
bool ReadGeometry(int index, int &width, int &height) {
    xGetGeometryReply reply;
    if (!Answer(index, reply))
        return false;
    width = reply.width;
    height = reply.height;
    return true;
}
