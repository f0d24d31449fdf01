#include "ZelcalAsUser.h"

#include "e2e/wayland/SwayFixture.h"
#include "harness/FileContents.h"
#include "harness/ScreenImage.h"
#include "harness/WaitFor.h"
#include "harness/WindowPoking.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <csignal>
#include <set>
#include <string>
#include <sys/stat.h>

namespace {

constexpr int CalibratedBound = 2;
const TrueRange Worn{240, 3920, 120, 4040};
// The panel is a 12-bit one: zelcals is the program that fits it.
const PanelProfile &Program = PROFILE_12BIT;
const char *const OldCalibration = "160 3960 240 3920 0";

bool Exists(const std::string &path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The local users Xwayland admits by name, as xhost lists them.
std::set<std::string> AdmittedUsers(Display *d) {
    std::set<std::string> users;
    int count = 0;
    Bool enabled = False;
    XHostAddress *hosts = XListHosts(d, &count, &enabled);
    for (int i = 0; hosts && i < count; ++i) {
        if (hosts[i].family != FamilyServerInterpreted)
            continue;
        const auto *address = reinterpret_cast<XServerInterpretedAddress *>(hosts[i].address);
        const std::string type(address->type, static_cast<std::size_t>(address->typelength));
        if (type == "localuser")
            users.insert(
                std::string(address->value, static_cast<std::size_t>(address->valuelength)));
    }
    if (hosts)
        XFree(hosts);
    return users;
}

void ChangeUser(Display *d, const std::string &user, bool admit) {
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

// zelcal under sway, on its Xwayland, started by the session's user, whom
// alone Xwayland admits, as a wlroots compositor's Xwayland does; the panel
// is a kernel touchscreen, and polkit runs for real.
class ZelcalOnSwayTest : public SwayFixture {
  protected:
    // sway with the panel, the old calibration's rule in effect and
    // confirmed; then Xwayland admits the session's user alone.
    void Session() {
        UseSway({{1024, 768}});
        if (HasFatalFailure())
            return;
        MapPanel(1, Normal);
        area = OutputArea(1);
        WriteWholeFile(DataPath(Program.programName), OldCalibration);
        finger = [&](double x, double y) { Touch(x, y); };
        ApplyRule(Program.programName);
        if (HasFatalFailure())
            return;
        oldRule = ReadWholeFile(Rule());
        oldMatrix = SwayTouchMatrix(sway);
        user = ZelcalUsers().user;
        ChangeUser(xw, user, true);
        ChangeUser(xw, "root", false);
        ChangeUser(xw, std::string("root", 5), false);
        ASSERT_EQ(AdmittedUsers(xw), std::set<std::string>{user});
    }

    void Touch(double x, double y) {
        int rx, ry;
        RawFor(x, y, area, Normal, Worn, rx, ry);
        FingerDown(*panel, rx, ry);
        FingerUp(*panel);
    }

    std::string Said() {
        return "stdout: " + StandardOutput(zelcal) + "\nstderr: " + StandardError(zelcal) +
               "\nterminal: " + TerminalText(zelcal);
    }

    std::string Rule() const { return RulesDir() + "/99-" + Program.programName + ".rules"; }
    std::string RunRule() const {
        return SandboxPath("run-rules.d") + "/99-" + Program.programName + ".unconfirmed.rules";
    }

    ScreenArea area{};
    std::string oldRule, user;
    std::vector<double> oldMatrix;
    RunningProgram zelcal;
};

// The whole job as the session's user: one password, the program on
// Xwayland as root, admitted for the run alone, the rule in /run while the
// check waits, and in /etc once the touch confirms it.
TEST_F(ZelcalOnSwayTest, TheWholeJobAdmitsRootForTheRunAlone) {
    Session();
    if (HasFatalFailure())
        return;
    zelcal = StartZelcalAsUser(sway.display, ZelcalUsers().adminPassword);
    const Window program = CalibrationWindowOnXwayland();
    ASSERT_NE(program, None) << Said();
    EXPECT_EQ(AdmittedUsers(xw), (std::set<std::string>{user, "root"}));
    TouchCrossesOnXwayland(Program, area, Normal, Worn, zelcal);
    if (HasFatalFailure())
        return;
    // No udevd here: the replug udevd would make once the rule is in /run.
    ASSERT_TRUE(WaitFor([&] { return Exists(RunRule()) || !StillRunning(zelcal); })) << Said();
    ASSERT_TRUE(Exists(RunRule())) << Said();
    Window check = None;
    ASSERT_TRUE(WaitFor([&] {
        return (check = NewOverrideRedirectWindow(xw, {program, catcher})) != None ||
               !StillRunning(zelcal);
    }));
    ASSERT_NE(check, None) << Said();
    Replug();
    auto cross = WaitForRedCross(xw, check);
    ASSERT_TRUE(cross) << "the check shows no cross; " << Said();
    Touch(cross->first, cross->second);
    auto end = WaitForEnd(zelcal);
    ASSERT_TRUE(end && end->exited) << Said();
    EXPECT_EQ(end->status, 0) << Said();
    EXPECT_EQ(
        StandardOutput(zelcal).rfind("zelcal: kept the new calibration: the touch landed ", 0), 0u)
        << Said();
    EXPECT_EQ(PasswordPrompts(zelcal), 1) << Said();
    EXPECT_EQ(AdmittedUsers(xw), std::set<std::string>{user});
    EXPECT_FALSE(Exists(RunRule()));
    EXPECT_NE(ReadWholeFile(Rule()), oldRule);
    Replug();
    EXPECT_LE(WorstLanding(area, Normal, Worn, "kept, after a replug"), CalibratedBound);
}

// Killed outright while root's program shows its crosses: root's access
// is taken back at once, and the program goes, leaving the previous
// calibration.
TEST_F(ZelcalOnSwayTest, AKillOutrightTakesRootsAccessBack) {
    Session();
    if (HasFatalFailure())
        return;
    zelcal = StartZelcalAsUser(sway.display, ZelcalUsers().adminPassword);
    ASSERT_NE(CalibrationWindowOnXwayland(), None) << Said();
    EXPECT_EQ(AdmittedUsers(xw), (std::set<std::string>{user, "root"}));
    kill(zelcal.pid, SIGKILL);
    WaitForEnd(zelcal);
    EXPECT_TRUE(WaitFor([&] { return AdmittedUsers(xw) == std::set<std::string>{user}; }))
        << "still admitted: root";
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<Window> shown = OverrideRedirectWindows(xw);
        return std::all_of(shown.begin(), shown.end(), [&](Window w) { return w == catcher; });
    })) << "the program's window stays";
    EXPECT_EQ(ReadWholeFile(DataPath(Program.programName)), OldCalibration);
    EXPECT_EQ(ReadWholeFile(Rule()), oldRule);
    EXPECT_FALSE(Exists(RunRule()));
    Replug();
    EXPECT_EQ(SwayTouchMatrix(sway), oldMatrix);
}

} // namespace
