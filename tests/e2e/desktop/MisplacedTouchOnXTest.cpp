// Before any X header, through the fixture: Xlib's macros would break it.
#include "ZelcalOnX.h"

#include "MapScreenWords.h"
#include "fit/MapTargets.h"
#include "harness/CheckCrosses.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Which way from its cross a finger slips.
enum class Way { Right, UpRight, Up, UpLeft, Left, DownLeft, Down, DownRight };

const char *WayName(Way way) {
    static const char *const Names[] = {"right", "up and right",  "up",   "up and left",
                                        "left",  "down and left", "down", "down and right"};
    return Names[static_cast<int>(way)];
}

// The first touch of target `target` lands `pixels` off its cross, `way`;
// every later one on it.
struct Slip {
    int target;
    Way way;
    double pixels;
};

struct Misplacing {
    std::vector<Slip> slips;
    // What the screen asks after the six targets, read back: each target
    // shown again and why, as "4 again", "0 all again", in order, one
    // after another.
    std::string askedAfter;
};

void PrintTo(const Misplacing &c, std::ostream *os) {
    for (std::size_t i = 0; i < c.slips.size(); ++i)
        *os << (i ? " and " : "") << "target " << c.slips[i].target << " " << c.slips[i].pixels
            << " px " << WayName(c.slips[i].way);
}

class MisplacedTouchOnXTest : public ZelcalOnX, public ::testing::WithParamInterface<Misplacing> {
  protected:
    // The user at the calibration of the whole map: touches each target as
    // it shows, the first touch of a slipped one off its cross; what the
    // screen asked at each, read back from it, goes to `asked`. Then the
    // check, if it shows, is waited for.
    void TouchTheMapSlipping(const std::vector<Slip> &slips) {
        WaitForMapScreen();
        if (HasFatalFailure())
            return;
        std::vector<Window> shown = OverrideRedirectWindows(dpy);
        int touchedBefore[MapTargetCount] = {};
        touches = TouchMapCrosses(dpy, mapScreen, [&](int touch, double x, double y) {
            const int target = MapTargetAt(Whole, x, y);
            const auto ask = MapAskShown(dpy, mapScreen, Whole, target,
                                         "misplaced-touch-" + std::to_string(touch));
            asked.push_back(std::to_string(target) + " " + (ask ? MapAskName(*ask) : "unread"));
            double dx = 0, dy = 0;
            for (const Slip &slip : slips)
                if (slip.target == target && touchedBefore[target] == 0) {
                    static const double Way[8][2] = {{1, 0},  {1, -1}, {0, -1}, {-1, -1},
                                                     {-1, 0}, {-1, 1}, {0, 1},  {1, 1}};
                    const double *w = Way[static_cast<int>(slip.way)];
                    const double length = std::hypot(w[0], w[1]);
                    dx = slip.pixels * w[0] / length;
                    dy = slip.pixels * w[1] / length;
                }
            ++touchedBefore[target];
            shown = OverrideRedirectWindows(dpy);
            const auto [rx, ry] =
                RawOf(truth, x + dx, y + dy, Whole, panel->model.maxX, panel->model.maxY);
            Tap(*panel, rx, ry);
        });
        mapScreen = None;
        ASSERT_TRUE(WaitFor([&] {
            return (check = NewOverrideRedirectWindow(dpy, shown)) != None || !StillRunning(zelcal);
        }));
    }

    std::vector<std::string> asked; // by each touch of the calibration
};

// A touch misplaced on its target, or two: zelcal shows each again, saying
// so (read back from the screen), and once it is touched on its cross the
// calibration is kept within 2 px over the whole screen. Where it cannot
// tell which touches missed, every target again. No calibration is ever
// kept that lands a touch more than 15 px off anywhere on the grid.
TEST_P(MisplacedTouchOnXTest, EachIsShownAgainOrNeverKept) {
    const Misplacing &c = GetParam();
    Ready(Panel(4095), PROFILE_12BIT);
    if (HasFatalFailure())
        return;
    // Its clock stands still: the ending stays until a touch dismisses it.
    zelcal = StartZelcalAsUser(server->display, ZelcalUsers().adminPassword, {}, {FrozenClock()});
    TouchTheMapSlipping(c.slips);
    if (HasFatalFailure())
        return;
    std::string first, after;
    for (std::size_t i = 0; i < asked.size(); ++i)
        (i < MapTargetCount ? first : after) +=
            (i == 0 || i == MapTargetCount ? "" : ", ") + asked[i];
    EXPECT_EQ(first, "0 next, 1 next, 2 next, 3 next, 4 next, 5 next");
    EXPECT_EQ(after, c.askedAfter) << Said();

    // Every slipped target touched again, on its cross.
    bool allTouchedAgain = true;
    for (const Slip &slip : c.slips) {
        int times = 0;
        for (const std::string &a : asked)
            times += a.rfind(std::to_string(slip.target) + " ", 0) == 0;
        allTouchedAgain = allTouchedAgain && times > 1;
    }
    if (check != None) {
        ASSERT_TRUE(WaitForRedCross(dpy, check)) << "the check shows no cross";
        TouchTheCrosses();
    }
    // zelcal's line, then its ending, which a touch dismisses.
    ASSERT_TRUE(WaitFor([&] {
        const std::string said = StandardOutput(zelcal) + StandardError(zelcal);
        return (said.find("zelcal: kept ") != std::string::npos ||
                StandardError(zelcal).find('\n') != std::string::npos) &&
               !OverrideRedirectWindows(dpy).empty();
    })) << Said();
    const auto [rx, ry] = RawOf(truth, 512, 384, Whole, panel->model.maxX, panel->model.maxY);
    Tap(*panel, rx, ry);
    const ProgramEnd end = End();
    const bool kept = end.status == 0;
    if (kept) {
        const int worst = WorstLandingOnGrid(*panel, truth, Whole, "kept");
        EXPECT_LE(worst, 15);
        if (allTouchedAgain) {
            EXPECT_LE(worst, CalibratedBound);
        }
    } else {
        // The part that runs as root puts it back once zelcal is gone, in
        // its own time.
        ASSERT_TRUE(WaitFor([&] { return !Exists(SandboxPath("state") + "/zelcal.pending"); }));
        ASSERT_TRUE(WaitFor([&] { return !Exists(DataPath("zelcal")); }));
        OldIsInEffect(PROFILE_12BIT);
    }
    if (allTouchedAgain) {
        EXPECT_TRUE(kept) << Said();
    }
}

// Every target slipped from at least once, and every way, at 8, 20 and
// 40 px; then two targets, on both rows and on one.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Touches, MisplacedTouchOnXTest, ::testing::Values(
    Misplacing{{{0, Way::UpLeft, 8}}, "0 again"},
    Misplacing{{{0, Way::Right, 40}}, "0 again"},
    Misplacing{{{1, Way::Up, 20}}, "1 again"},
    Misplacing{{{1, Way::DownLeft, 8}}, "1 again"},
    Misplacing{{{2, Way::UpRight, 40}}, "2 again"},
    Misplacing{{{2, Way::Left, 20}}, "2 again"},
    Misplacing{{{3, Way::DownRight, 8}}, "3 again"},
    Misplacing{{{3, Way::Up, 40}}, "3 again"},
    Misplacing{{{4, Way::Down, 20}}, "4 again"},
    Misplacing{{{4, Way::Right, 8}}, "4 again"},
    Misplacing{{{5, Way::DownLeft, 40}}, "5 again"},
    Misplacing{{{5, Way::UpRight, 20}}, "5 again"},
    Misplacing{{{1, Way::Left, 40}, {4, Way::Right, 40}}, "1 again, 4 again"},
    Misplacing{{{0, Way::Down, 20}, {5, Way::Up, 20}}, "0 again, 5 again"},
    // The first two asked again come where they were: outvoted, not
    // missed; the two that missed are among the others.
    Misplacing{{{0, Way::Right, 20}, {4, Way::Left, 20}}, "2 again, 3 again, 0 again, 4 again"},
    Misplacing{{{2, Way::Down, 40}, {5, Way::Up, 40}}, "1 again, 4 again, 2 again, 5 again"},
    // Two of one row leave its third alone there: every target again.
    Misplacing{{{0, Way::Right, 20}, {1, Way::Right, 20}}, "2 again, 0 all again, 1 all again, 2 all again, 3 all again, 4 all again, 5 all again"},
    Misplacing{{{3, Way::Down, 40}, {5, Way::Up, 40}}, "0 all again, 1 all again, 2 all again, 3 all again, 4 all again, 5 all again"},
    // Two a little off that agree with each other within the bound, as
    // a panel's own warp could: taken, and the check's rings hold what is
    // kept within 15 px.
    Misplacing{{{0, Way::Right, 8}, {3, Way::Left, 8}}, ""}));
// clang-format on

} // namespace
