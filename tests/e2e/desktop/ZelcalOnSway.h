#pragma once

#include "ZelcalAsUser.h"
#include "e2e/wayland/SwayFixture.h"
#include "harness/FileContents.h"
#include "harness/ScreenImage.h"
#include "harness/WaitFor.h"
#include "harness/WindowPoking.h"

#include <X11/Xlib.h>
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

// zelcal under sway, on its Xwayland, started by the session's user, whom
// alone Xwayland admits, as a wlroots compositor's Xwayland does; the panel
// is a kernel touchscreen, and polkit runs for real.
class ZelcalOnSway : public SwayFixture {
  protected:
    // sway with the panel, the old calibration's rule in effect and
    // confirmed; then Xwayland admits the session's user alone.
    void Session() {
        UseSway({{1024, 768}});
        if (HasFatalFailure())
            return;
        MapPanel(1, Normal);
        area = OutputArea(1);
        WriteConfirmedDataFile(SwayProgram.programName, SwayOldCalibration);
        finger = [&](double x, double y) { Touch(x, y); };
        ApplyRule(SwayProgram.programName);
        if (HasFatalFailure())
            return;
        oldRule = ReadWholeFile(Rule());
        oldMatrix = SwayTouchMatrix(sway);
        user = ZelcalUsers().user;
        // As wlroots names its user: with the string's end.
        ChangeUser(xw, user + '\0', true);
        ChangeUser(xw, "root", false);
        ChangeUser(xw, std::string("root", 5), false);
        ASSERT_EQ(AdmittedUsers(xw), std::set<std::string>{user});
    }

    void Touch(double x, double y) {
        int rx, ry;
        RawFor(x, y, area, Normal, SwayWorn, rx, ry);
        FingerDown(*panel, rx, ry);
        FingerUp(*panel);
    }

    std::string Said() {
        return "stdout: " + StandardOutput(zelcal) + "\nstderr: " + StandardError(zelcal) +
               "\nterminal: " + TerminalText(zelcal);
    }

    std::string Rule() const { return RulesDir() + "/99-" + SwayProgram.programName + ".rules"; }
    std::string RunRule() const {
        return SandboxPath("run-rules.d") + "/99-zz-" + SwayProgram.programName +
               ".unconfirmed.rules";
    }

    ScreenArea area{};
    std::string oldRule, user;
    std::vector<double> oldMatrix;
    RunningProgram zelcal;
};
