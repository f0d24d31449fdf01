#include "RequestBatch.h"

#include <X11/Xlibint.h>
#include <cstdlib>
#include <cstring>

namespace {

// The batch in progress, or the last one, whose replies are still read.
struct Batch {
    BatchReply *replies = nullptr;
    int count = 0;
    int capacity = 0;
    _XAsyncHandler async{};
    XErrorHandler previous = nullptr;
};
Batch batch;

BatchReply *Pending(unsigned long sequence) {
    for (int i = 0; i < batch.count; ++i)
        if (batch.replies[i].sequence == sequence && !batch.replies[i].data &&
            !batch.replies[i].error)
            return &batch.replies[i];
    return nullptr;
}

// Xlib hands each reply that no one waits for to the handlers it knows of;
// this one keeps the replies of the batch, whole.
Bool KeepReply(Display *dpy, xReply *rep, char *buf, int len, XPointer) {
    if (rep->generic.type == X_Error)
        return False;
    BatchReply *reply = Pending(dpy->last_request_read);
    if (!reply)
        return False;
    unsigned long size = sizeof(xReply) + 4ul * rep->generic.length;
    auto *data = static_cast<unsigned char *>(std::malloc(size));
    if (!data)
        return False;
    // It may read the rest into `data`, or hand back where the whole reply
    // already is.
    char *whole = _XGetAsyncReply(dpy, reinterpret_cast<char *>(data), rep, buf, len,
                                  static_cast<int>(rep->generic.length), True);
    if (whole != reinterpret_cast<char *>(data))
        std::memcpy(data, whole, size);
    reply->data = data;
    reply->size = size;
    return True;
}

// An error of a request the batch asked is an answer like any other; any
// other error goes on to whoever handled errors before.
int KeepError(Display *dpy, XErrorEvent *error) {
    if (BatchReply *reply = Pending(error->serial)) {
        reply->error = error->error_code ? error->error_code : BadImplementation;
        return 0;
    }
    return batch.previous ? batch.previous(dpy, error) : 0;
}

void FreeReplies() {
    for (int i = 0; i < batch.count; ++i)
        std::free(batch.replies[i].data);
    batch.count = 0;
}

} // namespace

void StartBatch(Display *d) {
    FreeReplies();
    batch.async.next = d->async_handlers;
    batch.async.handler = KeepReply;
    batch.async.data = nullptr;
    d->async_handlers = &batch.async;
    batch.previous = XSetErrorHandler(KeepError);
}

int BatchExpects(Display *d) {
    if (batch.count == batch.capacity) {
        int capacity = batch.capacity ? 2 * batch.capacity : 32;
        void *grown = std::realloc(batch.replies, sizeof(BatchReply) * capacity);
        if (!grown)
            std::abort();
        batch.replies = static_cast<BatchReply *>(grown);
        batch.capacity = capacity;
    }
    batch.replies[batch.count] = {d->request, nullptr, 0, 0};
    return batch.count++;
}

void FinishBatch(Display *d) {
    // The reply to this one comes after every reply before it.
    XSync(d, False);
    DeqAsyncHandler(d, &batch.async);
    XSetErrorHandler(batch.previous);
}

const BatchReply *BatchAnswer(int index, unsigned long size) {
    if (index < 0 || index >= batch.count)
        return nullptr;
    const BatchReply &reply = batch.replies[index];
    return reply.data && reply.size >= size ? &reply : nullptr;
}
