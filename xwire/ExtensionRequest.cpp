#include "ExtensionRequest.h"

#include "RequestBatch.h"

#include <X11/Xlibint.h>

// Xlib's request macros want the display called `dpy`.

void *StartExtensionRequest(Display *dpy, int opcode, int minor, std::size_t size) {
    LockDisplay(dpy);
    auto *req = static_cast<CARD8 *>(_XGetRequest(dpy, static_cast<CARD8>(minor), size));
    // Every extension's request starts so, whatever its own names for the
    // two bytes.
    req[0] = static_cast<CARD8>(opcode);
    req[1] = static_cast<CARD8>(minor);
    return req;
}

int Queued(Display *dpy) {
    int index = BatchExpects(dpy);
    UnlockDisplay(dpy);
    SyncHandle();
    return index;
}

void Sent(Display *dpy) {
    UnlockDisplay(dpy);
    SyncHandle();
}
