#pragma once

#include <X11/Xlib.h>
#include <cstddef>

// An extension's request, written into Xlib's buffer: the display locked,
// the extension's major code `opcode` and the request's own code `minor` in
// the first two bytes, room for the rest, which the caller fills in. Ends
// with Queued (a reply the batch keeps) or Sent (no reply).
void *StartExtensionRequest(Display *d, int opcode, int minor, std::size_t size);
template <typename Request>
Request *StartExtensionRequest(Display *d, int opcode, int minor, std::size_t size) {
    return static_cast<Request *>(StartExtensionRequest(d, opcode, minor, size));
}

// The request just filled in expects a reply, for the batch in progress to
// keep (see RequestBatch); returns its place in the batch.
int Queued(Display *d);

// The request just filled in expects none.
void Sent(Display *d);
