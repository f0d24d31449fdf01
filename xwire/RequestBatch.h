#pragma once

#include <X11/Xlib.h>

// Several questions to the X server for the price of one round trip: the
// requests are queued one after another, their replies kept as they come,
// and one wait at the end takes them all. The programs ask everything they
// need to know of the screen in three such batches.
//
// One batch at a time. Between StartBatch and FinishBatch, a request that
// expects a reply is queued (under the display's lock) and followed at once
// by BatchExpects, which notes its sequence number.

// The whole reply to one request, as the server sent it: 32 bytes, then the
// reply's extra length. Where the request failed, `data` is nullptr and
// `error` holds the X error code.
struct BatchReply {
    unsigned long sequence;
    unsigned char *data;
    unsigned long size;
    int error;
};

// Begins a batch on `d`: replies and errors of the requests it expects are
// kept from now on. Errors of other requests go where they went before.
void StartBatch(Display *d);

// The request just queued expects a reply; returns its place in the batch.
int BatchExpects(Display *d);

// Waits until every request queued so far has been answered: one round
// trip. The replies stay readable until the next StartBatch.
void FinishBatch(Display *d);

// The reply to the request at `index`, at least `size` bytes long; nullptr
// where the request failed, no reply came, or the reply is shorter.
const BatchReply *BatchAnswer(int index, unsigned long size = 32);
