/*
 * Checks how compositors are named, whether each turns a touch along with its output, and which
 * one a session is taken to run under. The answer about turning feeds the matrix test, which adds
 * the compositor's own turn to the rule's matrix where there is one and expects the same landing
 * place either way. Telling the compositor is tested on made-up environments and process names,
 * handed over as SessionFacts.
 */
#include "mapping/CompositorTurn.h"

#include <X11/extensions/randr.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Which compositor turns a touchscreen with its output itself, as each is
// known to: the two desktops and the compositors that map a touch onto one
// output; not the wlroots compositors that leave it as libinput gives it.
struct TurnCase {
    // Used in both directions: CompositorNamed must accept it and CompositorName must give it
    // back.
    const char *name;
    Compositor compositor;
    bool turns;
};

class CompositorTableTest : public ::testing::TestWithParam<TurnCase> {};

TEST_P(CompositorTableTest, SaysWhetherItTurnsTheTouch) {
    const TurnCase &c = GetParam();
    // Starts as a value that no row expects, so a lookup that reports success without setting it
    // fails the comparison below.
    Compositor named = Compositor::Unknown;
    // Fatal, since `named` means nothing after a failed lookup. Each row is a separate test, so
    // the others still run.
    ASSERT_TRUE(CompositorNamed(c.name, named)) << c.name;
    EXPECT_EQ(named, c.compositor);
    EXPECT_STREQ(CompositorName(c.compositor), c.name);
    EXPECT_EQ(TurnsTouchItself(c.compositor), c.turns) << c.name;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Compositors, CompositorTableTest, ::testing::Values(
    TurnCase{"sway", Compositor::Sway, true},
    TurnCase{"labwc", Compositor::Labwc, false},
    TurnCase{"wayfire", Compositor::Wayfire, false},
    TurnCase{"niri", Compositor::Niri, true},
    TurnCase{"cage", Compositor::Cage, false},
    TurnCase{"mutter", Compositor::Mutter, true},
    TurnCase{"kwin", Compositor::KWin, true}));
// clang-format on

TEST(CompositorTable, NamesNoOtherAndLeavesAnUnknownOneItsTurn) {
    // Names must match exactly: a capital, a trailing space or a desktop's name in place of its
    // compositor's is refused. So is "unknown", although CompositorName gives that word for
    // Unknown.
    for (const char *name : {"unknown", "", "Sway", "gnome", "kde", "weston", "sway "}) {
        Compositor named = Compositor::Cage;
        EXPECT_FALSE(CompositorNamed(name, named)) << "'" << name << "'";
    }
    EXPECT_STREQ(CompositorName(Compositor::Unknown), "unknown");
    // An unknown compositor is taken to turn the touch, so its rule leaves the turn out.
    EXPECT_TRUE(TurnsTouchItself(Compositor::Unknown));
}

struct Point {
    double x, y;
};

// Leaves out the matrix's bottom row, which is right only while that row is 0, 0, 1.
Point Apply(const TransformationMatrix &m, Point p) {
    return {m.m[0] * p.x + m.m[1] * p.y + m.m[2], m.m[3] * p.x + m.m[4] * p.y + m.m[5]};
}

// For every compositor and every turn of the monitor, the rule's matrix,
// followed by the compositor's own turn where it makes one, takes a point
// of the panel where the calibration made on the turned monitor wants it:
// the calibration after the turn.
TEST(RuleMatrix, TheTouchIsTurnedOnceWhateverTheCompositor) {
    // Made on the turned monitor, in its own normalised coordinates.
    const TransformationMatrix calibration{{1.06, 0.02, -0.04, -0.01, 0.93, 0.05, 0, 0, 1}};
    const unsigned turns[] = {RR_Rotate_0,
                              RR_Rotate_90,
                              RR_Rotate_180,
                              RR_Rotate_270,
                              RR_Rotate_0 | RR_Reflect_X,
                              RR_Rotate_90 | RR_Reflect_X,
                              RR_Rotate_180 | RR_Reflect_Y,
                              RR_Rotate_270 | RR_Reflect_X};
    // Unknown is added by hand because it needs a rule too. The others come from CompositorTable,
    // so a row added there is tested here without further change.
    std::vector<Compositor> compositors = {Compositor::Unknown};
    for (const CompositorRow &row : CompositorTable)
        compositors.push_back(row.compositor);
    for (Compositor compositor : compositors) {
        for (unsigned turn : turns) {
            const TransformationMatrix orientation = OrientationMatrix(turn);
            const TransformationMatrix rule = RuleMatrix(calibration, orientation, compositor);
            // Three corners not on one line fix an affine map completely; the inner point is a
            // further check.
            for (Point p : {Point{0, 0}, Point{1, 0}, Point{0, 1}, Point{0.3, 0.8}}) {
                Point landed = Apply(rule, p);
                // Half round, (0, 0) turns to (1, 1), which the calibration takes to (1.04, 0.97).
                // A compositor that turns the touch must therefore get (-0.04, 0.03) from the
                // rule, which its own turn brings to (1.04, 0.97). One that does not must get
                // (1.04, 0.97) straight from the rule.
                if (TurnsTouchItself(compositor))
                    landed = Apply(orientation, landed);
                const Point wanted = Apply(calibration, Apply(orientation, p));
                EXPECT_NEAR(landed.x, wanted.x, 1e-9) << CompositorName(compositor) << " " << turn;
                EXPECT_NEAR(landed.y, wanted.y, 1e-9) << CompositorName(compositor) << " " << turn;
            }
        }
    }
    // Unturned, every compositor gets the calibration as it is.
    const TransformationMatrix plain =
        RuleMatrix(calibration, OrientationMatrix(RR_Rotate_0), Compositor::Cage);
    // All nine entries, so that the bottom row, which Apply does not read, is checked too.
    for (int i = 0; i < 9; ++i)
        EXPECT_DOUBLE_EQ(plain.m[i], calibration.m[i]) << i;
}

// What a program of the session sees, made up.
struct SessionCase {
    const char *what;
    // Entries of the form NAME=value, without the closing null, which the test adds.
    std::vector<const char *> environment;
    // Name of the process serving the Wayland socket, empty where there is none. Linux keeps 15
    // characters of a process name, hence "kwin_wayland_wr" in the table.
    const char *waylandServer;
    // Name of the process that started the X server; for an Xwayland that is the compositor.
    const char *xServerParent;
    Compositor seen;
};

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as
// SessionCase; without it a failing case would be printed as raw bytes.
void PrintTo(const SessionCase &c, std::ostream *os) {
    *os << c.what;
}

class SessionCompositorTest : public ::testing::TestWithParam<SessionCase> {};

// The rows fix an order of precedence. The socket's server outweighs the environment and
// Xwayland's parent, so sway nested in Plasma is sway. A server of no row, such as weston, is
// passed over and the environment decides. Variables must match by their whole name and hold a
// value: "SWAYSOCK=" counts for nothing.
TEST_P(SessionCompositorTest, TellsTheCompositor) {
    const SessionCase &c = GetParam();
    std::vector<const char *> environment = c.environment;
    // The facts carry no count, so the null marks the end, even of an empty environment. It must
    // go in before data() is taken, as push_back may move the array.
    environment.push_back(nullptr);
    const SessionFacts facts{environment.data(), c.waylandServer, c.xServerParent};
    // Compared by name, so that a failure shows which compositors were confused.
    EXPECT_STREQ(CompositorName(CompositorOfSession(facts)), CompositorName(c.seen));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Environments, SessionCompositorTest, ::testing::Values(
    SessionCase{"nothing at all", {}, "", "", Compositor::Unknown},
    SessionCase{"an X session", {"XDG_SESSION_TYPE=x11", "DISPLAY=:0"}, "", "lightdm", Compositor::Unknown},
    SessionCase{"GNOME", {"XDG_CURRENT_DESKTOP=GNOME"}, "", "", Compositor::Mutter},
    SessionCase{"Ubuntu's GNOME", {"XDG_CURRENT_DESKTOP=ubuntu:GNOME"}, "", "", Compositor::Mutter},
    SessionCase{"GNOME Classic", {"XDG_CURRENT_DESKTOP=GNOME-Classic:GNOME"}, "", "", Compositor::Mutter},
    SessionCase{"Plasma", {"XDG_CURRENT_DESKTOP=KDE", "KDE_FULL_SESSION=true"}, "", "", Compositor::KWin},
    SessionCase{"sway by its desktop", {"XDG_CURRENT_DESKTOP=sway"}, "", "", Compositor::Sway},
    SessionCase{"labwc by its desktop", {"XDG_CURRENT_DESKTOP=labwc:wlroots"}, "", "", Compositor::Labwc},
    SessionCase{"wayfire by its desktop", {"XDG_CURRENT_DESKTOP=Wayfire"}, "", "", Compositor::Wayfire},
    SessionCase{"niri by its desktop", {"XDG_CURRENT_DESKTOP=niri"}, "", "", Compositor::Niri},
    SessionCase{"another desktop", {"XDG_CURRENT_DESKTOP=X-Cinnamon"}, "", "", Compositor::Unknown},
    SessionCase{"a desktop only begun", {"XDG_CURRENT_DESKTOP=GNOM"}, "", "", Compositor::Unknown},
    SessionCase{"a variable only named alike", {"XDG_CURRENT_DESKTOPS=KDE"}, "", "", Compositor::Unknown},
    SessionCase{"sway's socket", {"SWAYSOCK=/run/user/1000/sway-ipc.1000.812.sock"}, "", "", Compositor::Sway},
    SessionCase{"sway's socket, empty", {"SWAYSOCK="}, "", "", Compositor::Unknown},
    SessionCase{"labwc's pid", {"LABWC_PID=1402"}, "", "", Compositor::Labwc},
    SessionCase{"niri's socket", {"NIRI_SOCKET=/run/user/1000/niri.wayland-1.9.sock"}, "", "", Compositor::Niri},
    SessionCase{"wayfire's socket", {"WAYFIRE_SOCKET=/tmp/wayfire-wayland-1.socket"}, "", "", Compositor::Wayfire},
    SessionCase{"labwc's pid over a desktop it does not name", {"LABWC_PID=77", "XDG_CURRENT_DESKTOP=LXDE-pi"}, "", "", Compositor::Labwc},
    SessionCase{"GNOME's shell on the socket", {}, "gnome-shell", "", Compositor::Mutter},
    SessionCase{"GNOME's kiosk on the socket", {}, "gnome-kiosk", "", Compositor::Mutter},
    SessionCase{"KWin's wrapper on the socket, its name cut", {}, "kwin_wayland_wr", "", Compositor::KWin},
    SessionCase{"KWin itself on the socket", {}, "kwin_wayland", "", Compositor::KWin},
    SessionCase{"cage, by its Xwayland", {}, "", "cage", Compositor::Cage},
    SessionCase{"sway, by its Xwayland", {"DISPLAY=:0"}, "", "sway", Compositor::Sway},
    SessionCase{"sway nested in Plasma", {"XDG_CURRENT_DESKTOP=KDE"}, "sway", "", Compositor::Sway},
    SessionCase{"cage nested in sway", {"SWAYSOCK=/run/user/1000/sway-ipc.sock", "XDG_CURRENT_DESKTOP=sway"}, "cage", "sway", Compositor::Cage},
    SessionCase{"a compositor of no row, over GNOME", {"XDG_CURRENT_DESKTOP=GNOME"}, "weston", "", Compositor::Mutter},
    SessionCase{"a socket's server before Xwayland's parent", {}, "labwc", "sway", Compositor::Labwc}));
// clang-format on

} // namespace
