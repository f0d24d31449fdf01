#pragma once

#include "e2e/kernel/KernelFixture.h"
#include "harness/CageCompositor.h"
#include "harness/SwayCompositor.h"

#include <X11/Xlib.h>
#include <optional>
#include <string>
#include <vector>

// How a Wayland output turns what the panel reads, as sway names it; and
// where the panel's normalised reading (x, y) goes on the output's own
// normalised coordinates, the compositor's turn after libinput's matrix.
struct SwayTransform {
    const char *name; // "normal", "90", ..., "flipped-270"
    double m[6];      // u = m0 x + m1 y + m2, v = m3 x + m4 y + m5
};

// Where a touch landed on Xwayland's screen, in whole pixels.
struct PixelLanding {
    int x, y;
};

// Tests on a wlroots compositor with its headless and libinput backends,
// sway or the kiosk compositor cage, whose touch panel is a mocked kernel
// touchscreen; the calibration programs and the tests' own client run on
// its Xwayland, and zelcal-apply --udev writes the rule, which udev's own
// rule engine applies (see PropertyAfterRules) and a replug hands to
// libinput, as udevd and a replug would.
class SwayFixture : public KernelFixture {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts sway with these outputs, once the panels are plugged (the
    // panel too, unless `plugPanel` is false), and connects to its Xwayland.
    void UseSway(const std::vector<SwayOutput> &outputs, bool plugPanel = true);
    // The same with cage, on its one output, in place of sway.
    void UseCage(bool plugPanel = true);
    // Stops it and starts it again, as a new session would.
    void RestartSway();
    // Stops cage and starts it again, as the next boot would: the panel,
    // unplugged meanwhile, there from the start with the properties the
    // rules give it now.
    void RestartCage();
    // swaymsg, which must succeed.
    void Sway(const std::vector<std::string> &arguments);
    // These lines added to sway's configuration, which sway then reads
    // again, as a user has it do (swaymsg reload).
    void ConfigureSway(const std::vector<std::string> &lines);

    // The panel, mapped onto output `number` (1, 2, ...) turned so.
    void MapPanel(int output, const SwayTransform &transform);

    // zelcal-apply with these arguments on Xwayland; status and what it said.
    ApplyRun ApplyOnXwayland(const std::vector<std::string> &arguments);
    // zelcal-apply --udev PROGRAM (and `more`), which must succeed; then what
    // udevd and a replug would do: the rule applied, the panel added again
    // with what it gave, and sway seen to have it. For a new calibration,
    // that is done while its check waits, and the finger then touches the
    // check's cross.
    void ApplyRule(const std::string &program, const std::vector<std::string> &more = {});
    // Unplugs the panel and plugs it in again with the properties the rules
    // give it now.
    void Replug();
    // How many touches the compositor gave no window so far: cage loses the
    // first of its session (see CageLostTouches); sway none.
    int LostTouches() const;
    // The user's touch at the raw reading (x, y): down and up, and, where
    // the screen never got it (the compositor lost it), once more, as a user
    // touches again when nothing happens. Waits until the screen got it.
    void UserTouch(int x, int y);
    // Waits until Xwayland's stand-in for the seat's touch is enabled (or,
    // with `enabled` false, disabled or not there): only then does a touch
    // reach its clients. Xwayland keeps the device while the seat has no touch, and
    // enables it again some time after the compositor has the panel back.
    bool WaitForXwaylandTouch(bool enabled = true);

    // Where a touch at the raw reading (x, y) lands for an Xwayland client,
    // in whole pixels; nothing if it did not come.
    std::optional<PixelLanding> TouchAt(int x, int y);

    // The raw reading of the worn panel for a finger at pixel (px, py) of
    // `area` (the output, as Xwayland places it), the output turned by
    // `transform`: off from the true place as `range` says, in the output's
    // frame, then turned back into the panel's.
    void RawFor(double px, double py, const ScreenArea &area, const SwayTransform &transform,
                const TrueRange &range, int &x, int &y) const;

    // The finger of a check: it touches where it is asked to, on the worn
    // panel of `range` over `area`, turned by `transform`.
    void FingerOn(const ScreenArea &area, const SwayTransform &transform, const TrueRange &range);

    // Touches a dozen points across `area`, `edge` of it from its edges;
    // the largest distance, in whole pixels, between a touched pixel and
    // where the touch landed (the area's width where one did not land).
    int WorstLanding(const ScreenArea &area, const SwayTransform &transform, const TrueRange &range,
                     const char *when, double edge = 0.03);

    // The user runs `program` on Xwayland as root and touches each cross
    // where it really is, the second `miss` pixels right of it and as far
    // below.
    void CalibrateOnXwayland(const PanelProfile &profile, const ScreenArea &area,
                             const SwayTransform &transform, const TrueRange &range,
                             double miss = 0);

    // The calibration window on Xwayland, once it is there; None after a
    // generous wait.
    Window CalibrationWindowOnXwayland();
    // The user touches each cross of `program`'s window where it really is,
    // the second `miss` pixels right of it and as far below.
    void TouchCrossesOnXwayland(const PanelProfile &profile, const ScreenArea &area,
                                const SwayTransform &transform, const TrueRange &range,
                                RunningProgram &program, double miss = 0);
    // Output `number`'s place on Xwayland's screen, and Xwayland's name of
    // it, as RandR tells them.
    ScreenArea OutputArea(int number, std::string *name = nullptr);

    static std::string RulesDir();

    SwayCompositor sway;
    CageCompositor cage; // where the tests run on cage instead
    std::vector<SwayOutput> outputs;
    TouchscreenModel panelModel;
    MockedTouchscreen *panel = nullptr;
    std::string xwDisplay;              // the compositor's Xwayland, ":N"
    std::vector<std::string> xwSession; // what a program of its session has to reach it
    Display *xw = nullptr;              // the test's own client on Xwayland
    Window catcher = None;              // its window, which takes the touches
    Display *touches = nullptr;         // another client, which hears of every touch Xwayland gets

  private:
    // Connects the tests' own client to the compositor's Xwayland, once it
    // has the panels plugged.
    void JoinXwayland(const std::string &display, int plugged);
    // Closes the tests' own connections to it.
    void LeaveXwayland();
    // Waits until the compositor reads `count` of the plugged panels.
    bool WaitForCompositorTouch(int count);
};

extern const SwayTransform Normal;
extern const SwayTransform Transforms[8];
