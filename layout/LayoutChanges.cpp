#include "LayoutChanges.h"

#include "RandRRequests.h"

#include <X11/Xlibint.h>
#include <X11/extensions/randrproto.h>

namespace {

// Xlib drops events of extensions it was not told of; this one only needs
// to arrive.
Bool ScreenChangeToEvent(Display *dpy, XEvent *event, xEvent *wire) {
    auto *change = reinterpret_cast<xRRScreenChangeNotifyEvent *>(wire);
    event->xany.type = wire->u.u.type & 0x7f;
    event->xany.serial = _XSetLastRequestRead(dpy, reinterpret_cast<xGenericReply *>(wire));
    event->xany.send_event = (wire->u.u.type & 0x80) != 0;
    event->xany.display = dpy;
    event->xany.window = change->window;
    return True;
}

struct DrainArgument {
    Atom record;
};

Bool QueuedLayoutChange(Display *d, XEvent *event, XPointer argument) {
    return IsLayoutChange(d, *event, reinterpret_cast<DrainArgument *>(argument)->record);
}

} // namespace

void WatchLayoutChanges(Display *d, long rootEvents) {
    const RandR &randr = RandROf(d);
    if (randr.present) {
        XESetWireToEvent(d, randr.eventBase + RRScreenChangeNotify, ScreenChangeToEvent);
        SelectScreenChanges(d, RootWindow(d, 0));
    }
    XSelectInput(d, RootWindow(d, 0), StructureNotifyMask | rootEvents);
}

bool IsLayoutChange(Display *d, const XEvent &event, Atom record) {
    const RandR &randr = RandROf(d);
    Window root = RootWindow(d, 0);
    if (randr.present && event.type == randr.eventBase + RRScreenChangeNotify)
        return true;
    if (event.type == ConfigureNotify)
        return event.xconfigure.window == root;
    return event.type == PropertyNotify && record != None && event.xproperty.window == root &&
           event.xproperty.atom == record;
}

void DrainLayoutChanges(Display *d, Atom record) {
    DrainArgument argument{record};
    XEvent event;
    while (XCheckIfEvent(d, &event, QueuedLayoutChange, reinterpret_cast<XPointer>(&argument))) {
    }
}

void RefreshScreenSize(Display *d) {
    Window root;
    int x, y;
    unsigned width, height, border, depth;
    if (!XGetGeometry(d, RootWindow(d, 0), &root, &x, &y, &width, &height, &border, &depth))
        return;
    Screen *screen = ScreenOfDisplay(d, 0);
    screen->width = static_cast<int>(width);
    screen->height = static_cast<int>(height);
}
