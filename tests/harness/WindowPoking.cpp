/*
 * Finds shown override-redirect windows among the root window's direct children, and damages a
 * window to test how it redraws. A test can list the windows, start a program, and then ask for
 * one that the earlier list lacks. These searches are snapshots: they don't wait, so a caller
 * expecting a window has to poll.
 */
#include "WindowPoking.h"

#include <algorithm>

namespace {

// A mapped override-redirect window, asked of a window that may go at any
// moment (a program ending, a check taken down): one gone meanwhile is
// none, not an error that ends the test.
bool ShownOverrideRedirect(Display *dpy, Window w) {
    // Xlib's default handler would exit the program on BadWindow. XGetWindowAttributes waits for
    // its reply, so such an error arrives while this handler is still in place. The handler
    // belongs to the whole process, hence the restoring afterwards.
    XErrorHandler before = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    XWindowAttributes attributes;
    const bool shown = XGetWindowAttributes(dpy, w, &attributes) &&
                       attributes.map_state == IsViewable && attributes.override_redirect;
    XSetErrorHandler(before);
    return shown;
}

} // namespace

Window FindCalibrationWindow(Display *dpy) {
    Window root, parent, *children = nullptr, found = None;
    unsigned count = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count))
        return None;
    // XQueryTree lists children from bottom to top, so with several matches the lowest in the
    // stack is returned.
    for (unsigned i = 0; i < count && found == None; ++i)
        if (ShownOverrideRedirect(dpy, children[i]))
            found = children[i];
    if (children)
        XFree(children);
    return found;
}

void SpoilAndExpose(Display *dpy, Window w) {
    GC gc = XCreateGC(dpy, w, 0, nullptr);
    XSetForeground(dpy, gc, BlackPixel(dpy, 0));
    XFillRectangle(dpy, w, gc, 500, 100, 60, 60);
    XFreeGC(dpy, gc);

    XSetWindowAttributes attributes;
    // Keeps a window manager from moving or framing the cover, which would expose some other area.
    attributes.override_redirect = True;
    Window cover = XCreateWindow(dpy, DefaultRootWindow(dpy), 300, 300, 40, 40, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
    XMapWindow(dpy, cover);
    XSync(dpy, False);
    // Removing the cover exposes what lay beneath it, at most 40 by 40 pixels.
    XDestroyWindow(dpy, cover);
    XSync(dpy, False);
}

std::vector<Window> OverrideRedirectWindows(Display *dpy) {
    std::vector<Window> found;
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count))
        return found;
    for (unsigned i = 0; i < count; ++i)
        if (ShownOverrideRedirect(dpy, children[i]))
            found.push_back(children[i]);
    if (children)
        XFree(children);
    return found;
}

Window NewOverrideRedirectWindow(Display *dpy, const std::vector<Window> &before) {
    for (Window w : OverrideRedirectWindows(dpy))
        if (std::find(before.begin(), before.end(), w) == before.end())
            return w;
    return None;
}
