/*
 * Speaks XInput 2 over Xlib's own connection, with no call to libXi. The Ask functions write a
 * request and return what Queued gives; the matching Read function later takes that index and
 * parses the answer. Structures are copied out of the reply's bytes before their fields are read,
 * and lengths the server states are checked against the bytes there are. HearDeviceChanges stands
 * apart: it selects events, which IsDeviceChange then recognises.
 */
#include "XIRequests.h"

#include "xwire/ExtensionRequest.h"
#include "xwire/RequestBatch.h"

#include <X11/Xlibint.h>
#include <X11/extensions/XI2proto.h>
#include <cstdlib>
#include <cstring>

// Xlib's request macros want the display called `dpy`.

namespace {

// Does not return null: the program ends where memory runs out. A count of 0 still takes one
// element, as calloc may answer null for none, which would pass for a failure.
void *Allocate(std::size_t count, std::size_t size) {
    void *memory = std::calloc(count ? count : 1, size);
    if (!memory)
        std::abort();
    return memory;
}

// The fraction counts upwards from the whole part, for negative values too: -1.5 comes as -2 and
// half of 2^32.
double FromFixed(const FP3232 &value) {
    return value.integral + value.frac / 4294967296.0;
}

// The x and y valuators of one device's classes, where they are absolute.
bool AbsoluteXY(const unsigned char *at, unsigned long size, int classes, InputDevice &device) {
    bool x = false, y = false;
    for (int c = 0; c < classes && size >= sizeof(xXIAnyInfo); ++c) {
        xXIAnyInfo any;
        std::memcpy(&any, at, sizeof any);
        // Lengths on the wire count units of four bytes. One shorter than the header, such as 0,
        // would not carry the walk to the next class, and one past the end would leave the buffer,
        // so either ends it.
        unsigned long length = 4ul * any.length;
        if (length < sizeof any || length > size)
            break;
        if (any.type == XIValuatorClass && length >= sizeof(xXIValuatorInfo)) {
            xXIValuatorInfo valuator;
            std::memcpy(&valuator, at, sizeof valuator);
            if (valuator.mode == XIModeAbsolute && valuator.number == 0) {
                x = true;
                device.minX = FromFixed(valuator.min);
                device.maxX = FromFixed(valuator.max);
            } else if (valuator.mode == XIModeAbsolute && valuator.number == 1) {
                y = true;
                device.minY = FromFixed(valuator.min);
                device.maxY = FromFixed(valuator.max);
            }
        }
        at += length;
        size -= length;
    }
    // One axis alone is not enough, though its range is by then already written to `device`.
    return x && y;
}

// Fills in the event's header alone and leaves its data null: a reader learns which kind of event
// came, not what it says. True has Xlib queue it.
Bool DeviceChangeToCookie(Display *dpy, XGenericEventCookie *cookie, xEvent *wire) {
    auto *generic = reinterpret_cast<xGenericEvent *>(wire);
    // The top bit of the type marks an event sent by another client, so it is split off here and
    // kept in send_event.
    cookie->type = generic->type & 0x7f;
    cookie->serial = _XSetLastRequestRead(dpy, reinterpret_cast<xGenericReply *>(wire));
    cookie->send_event = (generic->type & 0x80) != 0;
    cookie->display = dpy;
    cookie->extension = generic->extension;
    cookie->evtype = generic->evtype;
    cookie->cookie = 0;
    cookie->data = nullptr;
    return True;
}

} // namespace

int AskXIVersion(Display *dpy, int opcode) {
    auto *req = StartExtensionRequest<xXIQueryVersionReq>(dpy, opcode, X_XIQueryVersion,
                                                          sizeof(xXIQueryVersionReq));
    req->major_version = 2;
    req->minor_version = 0;
    return Queued(dpy);
}

bool ReadXIVersion(int index) {
    const BatchReply *whole = BatchAnswer(index, sizeof(xXIQueryVersionReply));
    if (!whole)
        return false;
    xXIQueryVersionReply reply;
    std::memcpy(&reply, whole->data, sizeof reply);
    // False is also the answer where no reply came.
    return reply.major_version >= 2;
}

int AskDevices(Display *dpy, int opcode) {
    auto *req = StartExtensionRequest<xXIQueryDeviceReq>(dpy, opcode, X_XIQueryDevice,
                                                         sizeof(xXIQueryDeviceReq));
    req->deviceid = XIAllDevices;
    return Queued(dpy);
}

void ReadDevices(int index, DeviceList &list) {
    // Frees what the list held, so it must be zeroed or filled by an earlier call. Without an
    // answer it stays empty.
    FreeDeviceList(list);
    const BatchReply *whole = BatchAnswer(index, sizeof(xXIQueryDeviceReply));
    if (!whole)
        return;
    xXIQueryDeviceReply reply;
    std::memcpy(&reply, whole->data, sizeof reply);
    const int count = reply.num_devices;
    // Sized by the count the server states; list.count grows only with devices actually parsed, so
    // it may end up lower.
    list.devices = static_cast<InputDevice *>(Allocate(count, sizeof(InputDevice)));
    list.uses = static_cast<int *>(Allocate(count, sizeof(int)));
    list.enabled = static_cast<bool *>(Allocate(count, sizeof(bool)));
    list.absoluteXY = static_cast<bool *>(Allocate(count, sizeof(bool)));
    const unsigned char *at = whole->data + sizeof reply;
    unsigned long left = whole->size - sizeof reply;
    // Each device, its name padded to four bytes, then its classes.
    for (int i = 0; i < count && left >= sizeof(xXIDeviceInfo); ++i) {
        xXIDeviceInfo info;
        std::memcpy(&info, at, sizeof info);
        // Rounds up to four: a name of 5 bytes takes 8.
        unsigned long name = (info.name_len + 3ul) & ~3ul;
        if (sizeof info + name > left)
            break;
        // The name comes without a terminator; the extra byte, zeroed by calloc, is its end.
        auto *text = static_cast<char *>(Allocate(info.name_len + 1ul, 1));
        std::memcpy(text, at + sizeof info, info.name_len);
        at += sizeof info + name;
        left -= sizeof info + name;
        InputDevice &device = list.devices[list.count];
        // Must come before AbsoluteXY, which fills in the ranges set to 0 here.
        device = {info.deviceid, text, InputDevice::NoPanel, 0, 0, 0, 0};
        list.uses[list.count] = info.use;
        list.enabled[list.count] = info.enabled != 0;
        // The classes' length is their own to tell: walked to find the next
        // device.
        const unsigned char *classes = at;
        for (int c = 0; c < info.num_classes && left >= sizeof(xXIAnyInfo); ++c) {
            xXIAnyInfo any;
            std::memcpy(&any, at, sizeof any);
            unsigned long length = 4ul * any.length;
            if (length < sizeof any || length > left) {
                // Where this class ends is unknown, and so is where the next device starts:
                // nothing left ends the outer loop too. The device itself is kept, with the
                // classes before this one.
                left = 0;
                break;
            }
            at += length;
            left -= length;
        }
        list.absoluteXY[list.count] =
            AbsoluteXY(classes, static_cast<unsigned long>(at - classes), info.num_classes, device);
        // Nothing read here tells an XTEST device, so such a one may still count as a panel at
        // this point.
        device.state = PanelStateOf(info.use, info.enabled, list.absoluteXY[list.count], false);
        ++list.count;
    }
}

// The names are the list's own copies, const only to its readers. The list is zeroed at the end,
// so freeing it again does nothing.
void FreeDeviceList(DeviceList &list) {
    for (int i = 0; i < list.count; ++i)
        std::free(const_cast<char *>(list.devices[i].name));
    std::free(list.devices);
    std::free(list.uses);
    std::free(list.enabled);
    std::free(list.absoluteXY);
    list = {};
}

// True for disabled and floating panels too. `i` must be below list.count.
bool DeviceMayBePanel(const DeviceList &list, int i) {
    return PanelStateOf(list.uses[i], list.enabled[i], list.absoluteXY[i], false) !=
           InputDevice::NoPanel;
}

int AskDeviceProperty(Display *dpy, int opcode, int device, Atom property, long longs) {
    auto *req = StartExtensionRequest<xXIGetPropertyReq>(dpy, opcode, X_XIGetProperty,
                                                         sizeof(xXIGetPropertyReq));
    req->deviceid = static_cast<CARD16>(device);
    req->c_delete = xFalse;
    req->property = static_cast<CARD32>(property);
    req->type = AnyPropertyType;
    req->offset = 0;
    // The protocol counts this length in four-byte units whatever the property's format: 9 asks
    // for up to 36 bytes, a matrix of nine floats.
    req->len = static_cast<CARD32>(longs);
    return Queued(dpy);
}

DevicePropertyAnswer ReadDeviceProperty(int index) {
    DevicePropertyAnswer answer{None, 0, 0, nullptr};
    const BatchReply *whole = BatchAnswer(index, sizeof(xXIGetPropertyReply));
    if (!whole)
        return answer;
    xXIGetPropertyReply reply;
    std::memcpy(&reply, whole->data, sizeof reply);
    // Nine items of format 32 make 36 bytes. A property the device lacks comes back with type
    // None.
    unsigned long bytes = reply.num_items * (reply.format / 8);
    if (reply.type == None || reply.format % 8 != 0 || sizeof reply + bytes > whole->size)
        return answer;
    // The data points into the batch's reply and is not copied, so it is good only as long as that
    // reply is.
    return {reply.type, reply.format, reply.num_items, whole->data + sizeof reply};
}

void HearDeviceChanges(Display *dpy, int opcode) {
    // Xlib returns the handler that was there only on replacing it, so this one goes in first and
    // is taken out again if need be.
    const auto previous = XESetWireToEventCookie(dpy, opcode, DeviceChangeToCookie);
    // Where the program has libXi, and libXi has this display already, its
    // own reading stays: it reads these events whole, and every other of
    // XInput's, which this one would leave empty. Xlib starts with none.
    if (previous && previous != DeviceChangeToCookie)
        XESetWireToEventCookie(dpy, opcode, previous);
    // The event mask as it goes on the wire: the head, then one four-byte unit of bits, which
    // mask_len counts as 1.
    struct {
        xXIEventMask head;
        unsigned char bits[4];
    } mask{};
    mask.head.deviceid = XIAllDevices;
    mask.head.mask_len = 1;
    // Event n is bit n % 8 of byte n / 8: XI_HierarchyChanged, 11, is bit 3 of byte 1.
    mask.bits[XI_HierarchyChanged / 8] |= 1 << (XI_HierarchyChanged % 8);
    mask.bits[XI_PropertyEvent / 8] |= 1 << (XI_PropertyEvent % 8);
    auto *req = StartExtensionRequest<xXISelectEventsReq>(dpy, opcode, X_XISelectEvents,
                                                          sizeof(xXISelectEventsReq));
    req->win = static_cast<CARD32>(RootWindow(dpy, 0));
    req->num_masks = 1;
    // The request's length counts four-byte units and must take in the mask sent after it: 8 bytes
    // add 2.
    req->length += sizeof mask / 4;
    long size = sizeof mask;
    Data(dpy, reinterpret_cast<const char *>(&mask), size);
    Sent(dpy);
}

bool IsDeviceChange(const XEvent &event, int opcode) {
    // Reads only the header fields that DeviceChangeToCookie fills in, so the event's data need
    // not be fetched.
    return event.type == GenericEvent && event.xcookie.extension == opcode &&
           (event.xcookie.evtype == XI_HierarchyChanged ||
            event.xcookie.evtype == XI_PropertyEvent);
}
