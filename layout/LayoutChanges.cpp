/*
 * Subscribes to the events that tell of a changed screen layout and picks them out of the event
 * stream. WatchLayoutChanges comes first; IsLayoutChange then judges the events the caller hands
 * it, by the same RandR event base.
 */
#include "LayoutChanges.h"

#include "RandRRequests.h"

#include <X11/Xlibint.h>
#include <X11/extensions/randrproto.h>

namespace {

// Xlib drops events of extensions it was not told of; this one only needs
// to arrive.
Bool ScreenChangeToEvent(Display *dpy, XEvent *event, xEvent *wire) {
    auto *change = reinterpret_cast<xRRScreenChangeNotifyEvent *>(wire);
    // The top bit marks an event sent by a client; it goes into send_event, not into the type.
    event->xany.type = wire->u.u.type & 0x7f;
    event->xany.serial = _XSetLastRequestRead(dpy, reinterpret_cast<xGenericReply *>(wire));
    event->xany.send_event = (wire->u.u.type & 0x80) != 0;
    event->xany.display = dpy;
    event->xany.window = change->window;
    return True;
}

} // namespace

void WatchLayoutChanges(Display *d, const RandR &randr, long rootEvents) {
    if (randr.present) {
        // Set before the selection, so that no notification arrives without a converter.
        XESetWireToEvent(d, randr.eventBase + RRScreenChangeNotify, ScreenChangeToEvent);
        SelectScreenChanges(d, randr.opcode, RootWindow(d, 0));
    }
    // This replaces the client's earlier mask on the root window, so `rootEvents` must hold
    // whatever else it wants there.
    XSelectInput(d, RootWindow(d, 0), StructureNotifyMask | rootEvents);
}

bool IsLayoutChange(const RandR &randr, const XEvent &event, Window root, const Atom *records,
                    int count) {
    if (randr.present && event.type == randr.eventBase + RRScreenChangeNotify)
        return true;
    if (event.type == ConfigureNotify)
        return event.xconfigure.window == root;
    if (event.type != PropertyNotify || event.xproperty.window != root)
        return false;
    // None entries are skipped, so a record whose atom is not known yet may be passed.
    for (int i = 0; i < count; ++i)
        if (records[i] != None && event.xproperty.atom == records[i])
            return true;
    return false;
}
