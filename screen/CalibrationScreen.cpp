#include "CalibrationScreen.h"

#include "AcceptanceRegion.h"
#include "MappingInUse.h"
#include "ScreenDrawing.h"
#include "layout/CalibrationArea.h"
#include "settings/MessageSettings.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

const PanelProfile *calibrationProfile = nullptr;
const char *calibrationCaller = "";
const char *calibrationDataPath = "";

namespace {

// `hosPointNum` -1 while the run waits for the mapping: the text, and no
// cross to touch.
void Redraw(Display *d, Window w, GC gc, Font f1, int hosPointNum) {
    XClearWindow(d, w);
    ClipToArea(d, gc);
    HoseiDisplayMessage(d, w, gc, f1);
    if (hosPointNum >= 0)
        DrawMaker(d, w, gc, hosPointNum);
}

} // namespace

// No X error or I/O error handler is installed on purpose: a font that
// matches nothing, or a lost display, ends the process through Xlib's own
// report, before anything could be written.
ScreenEnd RunCalibrationScreen(Display *d, const std::optional<CalibData> &data,
                               std::optional<CalibData> (*dataNow)(), CalibrationTouches &touches) {
    int hosPointNum = 0;
    int xCalibPoint[4];
    int yCalibPoint[4];

    Screen *screen0 = ScreenOfDisplay(d, 0);
    const int W = screen0->width;
    const int H = screen0->height;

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
    // server, which works on them while the answers come back; nothing is
    // drawn before the first exposure anyway. The window covers the whole
    // screen whatever the area. Changes are watched first, so that none
    // falls between the answers and the watching.
    StartLooking(d);
    Look look = LookAtMapping(d, data);
    if (look.mapping == Mapping::Other) {
        SayOtherMapping(look, false);
        XFreeGC(d, gc);
        XDestroyWindow(d, w);
        XSync(d, False);
        return ScreenEnd::Refused;
    }
    // Asking for RandR's notification brings one at once, older than the
    // area just found.
    DrainMappingChanges(d);
    const ScreenArea &area = calibrationArea;
    int windowWidth = W, windowHeight = H;
    bool waiting = false;

    XEvent e;
    KeySym key;
    char string[10];
    for (;;) {
        XNextEvent(d, &e);
        bool lookAgain = false;
        switch (e.type) {
        case Expose:
            Redraw(d, w, gc, f1, waiting ? -1 : hosPointNum);
            break;
        case KeyPress:
            XLookupString(&e.xkey, string, sizeof string, &key, nullptr);
            if (key == XK_e) {
                XFreeGC(d, gc);
                XDestroyWindow(d, w);
                XSync(d, False);
                return ScreenEnd::Cancelled;
            }
            break;
        case ButtonRelease: {
            // Released on another screen: the position is not on this one
            // (Xlib reports it as 0, 0), so it is no touch. Nor is one on a
            // monitor other than the touch monitor, nor one while the run
            // waits for the mapping.
            if (waiting || !e.xbutton.same_screen || !InsideArea(area, e.xbutton.x, e.xbutton.y))
                break;
            // From here on, positions are the area's own.
            int x = e.xbutton.x - area.x, y = e.xbutton.y - area.y;
            if (!TouchAccepted(hosPointNum, area.width, area.height, x, y))
                break;
            xCalibPoint[hosPointNum] = x;
            yCalibPoint[hosPointNum] = y;
            ++hosPointNum;
            // The data file changed under the run: its mapping is another
            // one, to be looked at before anything is written.
            if (hosPointNum == 2 && dataNow() != look.measure.data) {
                lookAgain = true;
                break;
            }
            if (hosPointNum == 2) {
                touches = {xCalibPoint[0], xCalibPoint[1], yCalibPoint[0], yCalibPoint[1]};
                XFreeGC(d, gc);
                XDestroyWindow(d, w);
                XSync(d, False);
                return ScreenEnd::Touched;
            }
            Redraw(d, w, gc, f1, hosPointNum);
            break;
        }
        default:
            lookAgain = IsMappingChange(e);
            break;
        }
        if (!lookAgain)
            continue;
        // Something the touches are measured through may have changed: the
        // screen, the area, the panel's matrix or the data file. The window
        // covers the screen as it now is; a touch taken before a change is
        // never combined with one taken after it.
        DrainMappingChanges(d);
        Look now = LookAtMapping(d, dataNow());
        if (now.measure.screenWidth != windowWidth || now.measure.screenHeight != windowHeight) {
            windowWidth = now.measure.screenWidth;
            windowHeight = now.measure.screenHeight;
            XResizeWindow(d, w, windowWidth, windowHeight);
        }
        if (SameMeasure(now.measure, look.measure) && hosPointNum < 2)
            continue;
        look = now;
        hosPointNum = 0;
        // A calibration measured through another mapping than the data
        // file's would be wrong: the run waits until it is in effect again,
        // as when a watcher has applied it once more.
        if (look.mapping == Mapping::Other && !waiting)
            SayOtherMapping(look, true);
        waiting = look.mapping == Mapping::Other;
        Redraw(d, w, gc, f1, waiting ? -1 : hosPointNum);
    }
}
