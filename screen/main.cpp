#include "AcceptanceRegion.h"
#include "CalibFileWrite.h"
#include "CalibrationAreaInUse.h"
#include "ExitStatus.h"
#include "ScreenDrawing.h"
#include "layout/AreaRecord.h"
#include "layout/CalibrationArea.h"
#include "layout/LayoutChanges.h"
#include "profile/BuiltInChoices.h"
#include "settings/MessageSettings.h"
#include "text/DisplayNotOpened.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cstdio>
#include <cstdlib>

namespace {

int ExitStatusOf(CalibOutcome outcome) {
    switch (outcome) {
    case CalibOutcome::Written:
        return ExitWritten;
    case CalibOutcome::LeftAsFlagged:
        return ExitLeftFlagged;
    case CalibOutcome::ReadFailed:
    case CalibOutcome::EmptyRange:
    case CalibOutcome::WriteFailed:
        break;
    }
    return ExitFailure;
}

void Redraw(Display *d, Window w, GC gc, Font f1, int hosPointNum) {
    XClearWindow(d, w);
    ClipToArea(d, gc);
    HoseiDisplayMessage(d, w, gc, f1);
    DrawMaker(d, w, gc, hosPointNum);
}

} // namespace

// No X error or I/O error handler is installed on purpose: a font that
// matches nothing, or a lost display, ends the process through Xlib's own
// report, before anything could be written.
int main() {
    int hosPointNum = 0;
    int xCalibPoint[4];
    int yCalibPoint[4];

    Display *d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "%s: %s\n", Profile.programName, DisplayNotOpenedText().text);
        return ExitFailure;
    }
    Screen *screen0 = ScreenOfDisplay(d, 0);
    const int W = screen0->width;
    const int H = screen0->height;

    FontRead();
    Font f1 = XLoadFont(d, displayFont);
    Window w = XCreateSimpleWindow(d, screen0->root, 0, 0, W, H, 0, screen0->black_pixel,
                                   screen0->white_pixel);
    XSetWindowAttributes att;
    att.override_redirect = True;
    XChangeWindowAttributes(d, w, CWOverrideRedirect, &att);
    // Exactly this set (0x810d). Presses and button-1 motion are selected
    // though the loop acts on neither: selecting presses gives this window
    // the implicit grab of every touch that starts on it, so the release of
    // that touch comes back here wherever the finger lifts.
    XSelectInput(d, w,
                 ExposureMask | Button1MotionMask | ButtonReleaseMask | ButtonPressMask |
                     KeyPressMask);
    XMapWindow(d, w);
    GC gc = XCreateGC(d, w, 0, nullptr);
    XSetLineAttributes(d, gc, 3, LineSolid, CapRound, JoinRound);
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    // Asked last, so that its round trips carry the requests above to the
    // server, which works on them while the answer comes back; nothing is
    // drawn before the first exposure anyway. The window covers the whole
    // screen whatever the area. Changes are watched first, so that none
    // falls between the answer and the watching.
    WatchLayoutChanges(d, PropertyChangeMask);
    TakeCalibrationArea(d);
    // Asking for RandR's notification brings one at once, older than the
    // area just found.
    DrainLayoutChanges(d, KnownAreaRecordAtom());
    const ScreenArea &area = calibrationArea;
    int windowWidth = W, windowHeight = H;

    XEvent e;
    KeySym key;
    char string[10];
    for (;;) {
        XNextEvent(d, &e);
        switch (e.type) {
        case Expose:
            Redraw(d, w, gc, f1, hosPointNum);
            break;
        case KeyPress:
            XLookupString(&e.xkey, string, sizeof string, &key, nullptr);
            if (key == XK_e)
                std::exit(ExitCancelled);
            break;
        case ButtonRelease: {
            // Released on another screen: the position is not on this one
            // (Xlib reports it as 0, 0), so it is no touch. Nor is one on a
            // monitor other than the touch monitor.
            if (!e.xbutton.same_screen || !InsideArea(area, e.xbutton.x, e.xbutton.y))
                break;
            // From here on, positions are the area's own.
            int x = e.xbutton.x - area.x, y = e.xbutton.y - area.y;
            if (!TouchAccepted(hosPointNum, area.width, area.height, x, y))
                break;
            xCalibPoint[hosPointNum] = x;
            yCalibPoint[hosPointNum] = y;
            ++hosPointNum;
            if (hosPointNum == 2) {
                int minimumxposition = xCalibPoint[0];
                int maximumxposition = xCalibPoint[1];
                int minimumyposition = yCalibPoint[0];
                int maximumyposition = yCalibPoint[1];
                std::exit(ExitStatusOf(CalibFileWrite(d, minimumxposition, maximumxposition,
                                                      minimumyposition, maximumyposition)));
            }
            Redraw(d, w, gc, f1, hosPointNum);
            break;
        }
        default:
            if (!IsLayoutChange(d, e, KnownAreaRecordAtom()))
                break;
            // The monitors changed under the run: the window covers the
            // screen as it now is, and a new area starts over at the first
            // cross, since a touch taken on the old one means nothing on it.
            DrainLayoutChanges(d, KnownAreaRecordAtom());
            RefreshScreenSize(d);
            if (screen0->width != windowWidth || screen0->height != windowHeight) {
                windowWidth = screen0->width;
                windowHeight = screen0->height;
                XResizeWindow(d, w, windowWidth, windowHeight);
            }
            if (TakeCalibrationArea(d)) {
                hosPointNum = 0;
                Redraw(d, w, gc, f1, hosPointNum);
            }
            break;
        }
    }
}
