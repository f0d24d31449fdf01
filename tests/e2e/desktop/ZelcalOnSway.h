#pragma once

#include "ZelcalAsUser.h"
#include "check/CheckVerdict.h"
#include "e2e/wayland/SwayFixture.h"
#include "harness/CheckCrosses.h"
#include "harness/FileContents.h"
#include "harness/ScreenImage.h"
#include "harness/TextOnScreen.h"
#include "harness/WaitFor.h"
#include "harness/WindowPoking.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

// zelcal under sway, as its tests and its benchmark drive it.

inline constexpr int SwayCalibratedBound = 2;
inline const TrueRange SwayWorn{240, 3920, 120, 4040};
// The panel is a 12-bit one: zelcals is the program that fits it.
inline const PanelProfile &SwayProgram = PROFILE_12BIT;
inline const char *const SwayOldCalibration = "160 3960 240 3920 0";

// What the check's screen says first.
inline const char *const CheckMessage = "Touch the cross to keep the new calibration";

// What the check's screen says where the panel must be plugged in again
// for the new calibration to take effect: no udev daemon, no compositor
// that takes the matrix at once.
inline const char *const ReplugAsked =
    "Unplug the touch panel and plug it in again, then touch the cross: the panel takes the new "
    "calibration only when it is plugged in.";

// libinput's matrices, as sway reports them, to the precision it keeps.
inline bool SameMatrix(const std::vector<double> &a, const std::vector<double> &b) {
    if (a.size() != 6 || b.size() != 6)
        return false;
    for (std::size_t i = 0; i < 6; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-6)
            return false;
    return true;
}

// The lines said more than once in `text`.
inline std::vector<std::string> SaidTwice(const std::string &text) {
    std::map<std::string, int> seen;
    std::vector<std::string> twice;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        if (++seen[text.substr(start, end - start)] == 2 && end > start)
            twice.push_back(text.substr(start, end - start));
    return twice;
}

inline bool ExistsOnSway(const std::string &path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The local users Xwayland admits by name, as xhost lists them.
inline std::set<std::string> AdmittedUsers(Display *d) {
    std::set<std::string> users;
    int count = 0;
    Bool enabled = False;
    XHostAddress *hosts = XListHosts(d, &count, &enabled);
    for (int i = 0; hosts && i < count; ++i) {
        if (hosts[i].family != FamilyServerInterpreted)
            continue;
        const auto *address = reinterpret_cast<XServerInterpretedAddress *>(hosts[i].address);
        const std::string type(address->type, static_cast<std::size_t>(address->typelength));
        std::string value(address->value, static_cast<std::size_t>(address->valuelength));
        // wlroots names its user with the string's end: "root\0".
        if (!value.empty() && value.back() == '\0')
            value.pop_back();
        if (type == "localuser")
            users.insert(value);
    }
    if (hosts)
        XFree(hosts);
    return users;
}

inline void ChangeUser(Display *d, const std::string &user, bool admit) {
    XServerInterpretedAddress address{9, static_cast<int>(user.size()),
                                      const_cast<char *>("localuser"),
                                      const_cast<char *>(user.c_str())};
    XHostAddress host{FamilyServerInterpreted, static_cast<int>(sizeof address),
                      reinterpret_cast<char *>(&address)};
    if (admit)
        XAddHost(d, &host);
    else
        XRemoveHost(d, &host);
    XSync(d, False);
}

// zelcal under sway (or cage), on its Xwayland, started by the session's
// user, whom alone Xwayland admits, as a wlroots compositor's Xwayland
// does; the panel is a kernel touchscreen, and polkit runs for real.
class ZelcalOnSway : public SwayFixture {
  protected:
    // sway with the panel on its one output, the old calibration's rule in
    // effect and confirmed; then Xwayland admits the session's user alone.
    // An output turned by `turn` is turned, and the panel mapped onto it, in
    // sway's configuration, as a user has it.
    void Session(const SwayTransform &turn = Normal) {
        UseSway({{1024, 768}});
        if (HasFatalFailure())
            return;
        if (&turn == &Normal)
            MapPanel(1, Normal);
        else
            ConfigureSway({std::string("output HEADLESS-1 transform ") + turn.name,
                           "input type:touch map_to_output HEADLESS-1"});
        if (HasFatalFailure())
            return;
        transform = &turn;
        area = OutputAreaOnceTurned(1, turn);
        ASSERT_GT(area.width, 0) << "Xwayland never showed the output turned " << turn.name;
        OldCalibrationInEffect();
        if (HasFatalFailure())
            return;
        oldMatrix = SwayTouchMatrix(sway);
        AdmitTheUserAlone();
    }

    // cage as a kiosk boots it: the panel plugged in (see panelModel), the
    // old calibration kept by its rule (none where `oldCalibration` is
    // empty), and libinput given the rule's matrix when cage takes the panel; then Xwayland admits
    // the session's user alone. cage takes a panel there at its start with its first touch, which
    // no window gets.
    void CageSession() {
        UseCage();
        if (HasFatalFailure())
            return;
        area = OutputArea(1);
        if (!oldCalibration.empty())
            OldCalibrationInEffect();
        if (HasFatalFailure())
            return;
        RestartCage();
        if (HasFatalFailure())
            return;
        AdmitTheUserAlone();
    }

    // The old calibration confirmed, and its rule written and in effect.
    void OldCalibrationInEffect() {
        WriteConfirmedDataFile(program->programName, oldCalibration);
        finger = [&](double x, double y) { Touch(x, y); };
        ApplyRule(program->programName);
        if (HasFatalFailure())
            return;
        oldRule = ReadWholeFile(Rule());
    }

    // Xwayland admits the session's user alone, as wlroots names its user:
    // with the string's end.
    void AdmitTheUserAlone() {
        user = ZelcalUsers().user;
        ChangeUser(xw, user + '\0', true);
        ChangeUser(xw, "root", false);
        ChangeUser(xw, std::string("root", 5), false);
        ASSERT_EQ(AdmittedUsers(xw), std::set<std::string>{user});
    }

    // zelcal as the session's user, and under sway its socket in the
    // environment, as a session's programs have it; the socket the
    // user's, as sway would be. The panel's program is named, as a user
    // may, unless the test calibrates the whole map (`program` is
    // PROFILE_WHOLE_MAP): its two crosses are then the calibration the
    // test touches.
    void Start(std::vector<std::string> arguments = {},
               const std::string &password = ZelcalUsers().adminPassword,
               std::vector<std::string> environment = {}) {
        if (!program->wholeMap)
            arguments.insert(arguments.begin(), {"--program", program->programName});
        if (!sway.socket.empty()) {
            chmod(sway.socket.c_str(), 0777);
            chmod(sway.socket.substr(0, sway.socket.rfind('/')).c_str(), 0711);
            environment.push_back("SWAYSOCK=" + sway.socket);
        }
        zelcal = StartZelcalAsUser(xwDisplay, password, arguments, environment);
    }

    // What the panel reads where it is touched, in the output's frame:
    // `worn`'s, unless the test has it lie otherwise.
    PanelTruth Truth() const { return lies ? *lies : TruthOf(worn); }

    // The user touches the pixel (x, y) of the panel.
    void Touch(double x, double y) {
        int rx, ry;
        RawFor(x, y, area, *transform, Truth(), rx, ry);
        UserTouch(rx, ry);
    }

    // The user touches the targets of zelcal's calibration of the whole map
    // on `screen` as they show, where they are for real; `mapTouches` counts
    // them. The root part reads them from the panel itself: each is made once,
    // whether or not the compositor gives it a window.
    void TouchTheMap(Window screen) {
        mapTouches = TouchMapCrosses(xw, screen, [&](int, double x, double y) {
            int rx, ry;
            RawFor(x, y, area, *transform, Truth(), rx, ry);
            FingerDown(*panel, rx, ry);
            FingerUp(*panel);
        });
    }

    // The check's window, once the calibration's crosses (or the whole
    // map's targets) were touched and the rule put in /run. Where its screen asks for the panel to
    // be plugged in again (no udevd here, and a compositor that does not take the matrix at once),
    // the user does so (see Replug), and the words go; `replugAsked` says whether it asked.
    Window CheckAfterCalibrating(Window calibration, bool *replugAsked = nullptr) {
        if (program->wholeMap)
            TouchTheMap(calibration);
        else
            TouchCrossesOnXwayland(*program, area, *transform, worn, zelcal);
        if (HasFatalFailure())
            return None;
        EXPECT_TRUE(WaitFor([&] { return ExistsOnSway(RunRule()) || !StillRunning(zelcal); }))
            << Said();
        Window check = None;
        EXPECT_TRUE(WaitFor([&] {
            return (check = NewOverrideRedirectWindow(xw, {calibration, catcher})) != None ||
                   !StillRunning(zelcal);
        }));
        EXPECT_NE(check, None) << Said();
        if (check == None)
            return None;
        std::optional<bool> asked = AsksForReplug(check);
        EXPECT_TRUE(asked) << "the check shows no cross; " << Said();
        if (replugAsked)
            *replugAsked = asked.value_or(false);
        if (asked.value_or(false)) {
            Replug();
            EXPECT_TRUE(WaitFor([&] { return AsksForReplug(check) == false; }))
                << "the check's screen still asks for a replug after it";
            // The root part looks for the panel anew now and then: a touch
            // before it reads the new node, as in the moment a user takes
            // to reach the cross, is one the check cannot count.
            EXPECT_TRUE(WaitFor([&] { return RootPartReads(*panel); }))
                << "the root part never read the panel plugged in again";
        }
        return check;
    }

    // Whether the check's screen asks for the panel to be plugged in again,
    // as one picture of it tells that shows its message and its cross
    // whole: the words come before the cross in each drawing of it, and a
    // drawing half done shows no cross. Nothing where no such picture came.
    std::optional<bool> AsksForReplug(Window check) {
        std::optional<bool> asked;
        WaitFor([&] {
            const ScreenImage shown = CaptureWindow(xw, check);
            const bool cross = std::count(shown.pixels.begin(), shown.pixels.end(), 0xff0000ul) > 0;
            if (cross && ShowsText(shown, xw, area, CheckMessage))
                asked = ShowsText(shown, xw, area, ReplugAsked);
            return asked.has_value();
        });
        return asked;
    }

    // One zelcal with `arguments`, its crosses and then its check's
    // touched where they show, and its ending dismissed with a touch, as a
    // user does; `during` is run once the calibration window shows. Its
    // end, where it ended.
    std::optional<ProgramEnd> CalibrateAndKeep(const std::vector<std::string> &arguments = {},
                                               bool *replugAsked = nullptr,
                                               const std::function<void()> &during = {}) {
        Start(arguments);
        const Window calibration = CalibrationWindowOnXwayland();
        EXPECT_NE(calibration, None) << Said();
        if (calibration == None)
            return std::nullopt;
        if (during)
            during();
        const Window check = CheckAfterCalibrating(calibration, replugAsked);
        if (HasFatalFailure() || check == None)
            return std::nullopt;
        const std::vector<Window> before = OverrideRedirectWindows(xw);
        EXPECT_EQ(TouchCheckCrosses(xw, check, [&](int, double x, double y) { Touch(x, y); }),
                  CheckTargetCount)
            << "the check shows no cross; " << Said();
        Window ending = None;
        EXPECT_TRUE(WaitFor([&] {
            return (ending = NewOverrideRedirectWindow(xw, before)) != None ||
                   !StillRunning(zelcal);
        })) << Said();
        if (ending != None)
            Touch(area.x + area.width / 2.0, area.y + area.height / 2.0);
        return WaitForEnd(zelcal);
    }

    // The ending shown once zelcal has said its line whole: the window
    // that is not among `before`; None where it never came.
    Window EndingAfter(const std::vector<Window> &before) {
        Window ending = None;
        WaitFor([&] {
            const std::string said = StandardError(zelcal);
            return !said.empty() && said.back() == '\n' &&
                   (ending = NewOverrideRedirectWindow(xw, before)) != None;
        });
        return ending;
    }

    std::string Said() {
        return "stdout: " + StandardOutput(zelcal) + "\nstderr: " + StandardError(zelcal) +
               "\nterminal: " + TerminalText(zelcal);
    }

    std::string Rule() const { return RulesDir() + "/99-" + program->programName + ".rules"; }
    std::string RunRule() const {
        return SandboxPath("run-rules.d") + "/99-zz-" + program->programName + ".unconfirmed.rules";
    }

    // The panel's program (or the whole map), how far off its readings are,
    // and the calibration confirmed before the test's, if any.
    const PanelProfile *program = &SwayProgram;
    TrueRange worn = SwayWorn;
    std::optional<PanelTruth> lies;
    int mapTouches = 0; // of the calibration of the whole map
    std::string oldCalibration = SwayOldCalibration;
    // How the calibration's output is turned.
    const SwayTransform *transform = &Normal;
    ScreenArea area{};
    std::string oldRule, user;
    std::vector<double> oldMatrix;
    RunningProgram zelcal;
};
