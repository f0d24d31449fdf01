#include "e2e/kernel/KernelFixture.h"

#include "confirm/CompositorOverride.h"
#include "confirm/CompositorQueries.h"
#include "confirm/KWinCalibration.h"
#include "harness/FileContents.h"
#include "harness/KWinSession.h"
#include "harness/WaitFor.h"
#include "udev/KernelPanels.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t Nobody = 65534;
constexpr const char *Udev = "0.9 0.1 0.05 0.2 0.8 0.03";
constexpr const char *Interface = "org.kde.KWin.InputDevice";

// zelcal's side in the session: the session's user, who owns the settings
// folder, calling the product's functions in a process of its own, one
// command at a time ('p' puts the calibration in KWin, 'b' puts it back,
// 'q' ends), each answered with a line: 1 or 0, and what it said.
struct UserSide {
    pid_t pid = -1;
    int commands = -1, answers = -1;

    void Start(const KernelPanel &panel, const double (&matrix)[6], const std::string &config) {
        int down[2], up[2];
        ASSERT_EQ(pipe(down), 0);
        ASSERT_EQ(pipe(up), 0);
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(down[1]);
            close(up[0]);
            if (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0)
                _exit(126);
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            setenv("HOME", config.c_str(), 1);
            for (char command; read(down[0], &command, 1) == 1 && command != 'q';) {
                char said[4096] = "";
                const bool ok = command == 'p'
                                    ? PutCalibrationInKWin(panel, matrix, said, sizeof said)
                                    : PutKWinCalibrationBack(said, sizeof said);
                const std::string line = std::string(ok ? "1 " : "0 ") + said + "\n";
                if (write(up[1], line.data(), line.size()) < 0)
                    _exit(1);
            }
            _exit(0);
        }
        close(down[0]);
        close(up[1]);
        commands = down[1];
        answers = up[0];
    }

    std::string Ask(char command) {
        if (write(commands, &command, 1) != 1)
            return "";
        std::string line;
        for (char c; read(answers, &c, 1) == 1 && c != '\n';)
            line += c;
        return line;
    }

    void End() {
        if (pid < 0)
            return;
        Ask('q');
        close(commands);
        close(answers);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
};

class KWinDeviceTest : public KernelFixture {
  protected:
    void SetUp() override {
        KernelFixture::SetUp();
        std::string why;
        ASSERT_TRUE(StartSessionBus(bus, why)) << why;
        setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
        model.name = "Zelcal USB Touchscreen";
        model.maxX = model.maxY = 4095;
        model.udevCalibration = Udev;
        // The user finds the panel through udev's view of the mocked devices.
        chmod(MockedInputRoot().c_str(), 0755);
        config = bus.dir + "/config";
        std::filesystem::create_directories(config);
        ASSERT_EQ(chown(config.c_str(), Nobody, Nobody), 0);
    }

    void TearDown() override {
        user.End();
        StopKWinDevice(device);
        StopSessionBus(bus);
        unsetenv("XDG_CURRENT_DESKTOP");
        KernelFixture::TearDown();
    }

    // The panel plugged in, and KWin's device for it on the bus.
    void PlugWithKWin(const TouchscreenModel &plugged) {
        panel = &Plug(plugged);
        std::string why;
        ASSERT_TRUE(StartKWinDevice(*panel, device, why)) << why;
        ASSERT_TRUE(WaitForLibinputMatrix(device, plugged.udevCalibration))
            << LibinputMatrix(device);
    }

    // The kernel's device of the panel, as the product lists it.
    KernelPanel KernelPanelOf(const MockedTouchscreen &plugged) {
        KernelPanels list{};
        KernelPanel found{};
        EXPECT_TRUE(ListKernelPanels(list));
        const std::string node = "/dev/input/event" + std::to_string(plugged.number);
        for (int i = 0; i < list.count; ++i)
            if (node == list.panels[i].node)
                found = list.panels[i];
        FreeKernelPanels(list);
        EXPECT_EQ(node, found.node);
        return found;
    }

    std::string Property(const char *name) {
        return Busctl({"get-property", "org.kde.KWin", device.object, Interface, name});
    }

    SessionBus bus;
    KWinDevice device;
    TouchscreenModel model;
    MockedTouchscreen *panel = nullptr;
    std::string config;
    UserSide user;
};

void ExpectMatrix(const double (&got)[6], const std::vector<double> &wanted, const char *what) {
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(got[i], wanted[i], 1e-6) << what << ", number " << i;
}

// KWin 5.27's matrix is read as busctl prints it, its count and all, and
// for the panel's node now: plugged in again, the panel is KWin's device of
// its new node, with the matrix udev gives it there.
TEST_F(KWinDeviceTest, KWinsMatrixIsReadForThePanelsNodeNow) {
    PlugWithKWin(model);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Property("calibrationMatrix"),
              "ad 16 0.9 0.1 0.05 0 0.2 0.8 0.03 0 0 0 1 0 0 0 0 1\n");
    const KernelPanel before = KernelPanelOf(*panel);
    double own[6], byDefault[6];
    ASSERT_TRUE(KWinsMatrices(before, own, byDefault));
    ExpectMatrix(own, {0.9, 0.1, 0.05, 0.2, 0.8, 0.03}, "KWin's own");
    ExpectMatrix(byDefault, {0.9, 0.1, 0.05, 0.2, 0.8, 0.03}, "libinput's default");

    StopKWinDevice(device);
    Unplug(*panel);
    TouchscreenModel again = model;
    again.udevCalibration = "0.5 0 0.25 0 0.5 0.25";
    PlugWithKWin(again);
    if (HasFatalFailure())
        return;
    ASSERT_NE(KernelPanelOf(*panel).node, std::string(before.node));
    ASSERT_TRUE(KWinsMatrices(before, own, byDefault)) << "KWin asked of the node it had";
    ExpectMatrix(own, {0.5, 0, 0.25, 0, 0.5, 0.25}, "KWin's own, plugged in again");

    // No KDE session, no question to KWin.
    unsetenv("XDG_CURRENT_DESKTOP");
    EXPECT_FALSE(KWinsMatrices(before, own, byDefault));
}

// Where the check of a rule misses, KWin's own matrix is named where it
// stands over the rule's, with the entry KDE keeps of it; where KWin holds
// the rule's, nothing is said of it.
TEST_F(KWinDeviceTest, KWinsOwnMatrixIsNamedOverTheRule) {
    PlugWithKWin(model);
    if (HasFatalFailure())
        return;
    const KernelPanel kernel = KernelPanelOf(*panel);
    char text[1024] = "x";
    CompositorOverride(kernel, Udev, text, sizeof text);
    EXPECT_STREQ(text, "");

    // The user's own, set in System Settings, and kept by KDE.
    bool set = false;
    Busctl({"set-property",
            "org.kde.KWin",
            device.object,
            Interface,
            "calibrationMatrix",
            "ad",
            "16",
            "0.8",
            "0.1",
            "0.05",
            "0",
            "0.2",
            "0.7",
            "0.15",
            "0",
            "0",
            "0",
            "1",
            "0",
            "0",
            "0",
            "0",
            "1"},
           &set);
    ASSERT_TRUE(set);
    ASSERT_TRUE(WaitForLibinputMatrix(device, "0.8 0.1 0.05 0.2 0.7 0.15"));
    CompositorOverride(kernel, Udev, text, sizeof text);
    EXPECT_STREQ(text, "KWin's own calibration matrix for 'Zelcal USB Touchscreen' (0.8 0.1 0.05 "
                       "0.2 0.7 0.15) stands over libinput's default from the rule (0.9 0.1 0.05 "
                       "0.2 0.8 0.03): reset it in System Settings, Touchscreen");
    WriteWholeFile(config + "/kcminputrc",
                   "[Libinput][3823][1][Zelcal USB Touchscreen]\n"
                   "CalibrationMatrix=0.8,0.1,0.05,0,0.2,0.7,0.15,0,0,0,1,0,0,0,0,1\n");
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    CompositorOverride(kernel, Udev, text, sizeof text);
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_NE(std::strstr(text, "(0.8 0.1 0.05 0.2 0.7 0.15, kept as "
                                "CalibrationMatrix=0.8,0.1,0.05,0,0.2,0.7,0.15,0,0,0,1,0,0,0,0,1 "
                                "in "),
              nullptr)
        << text;
    EXPECT_NE(std::strstr(text, "/kcminputrc [Libinput][3823][1][Zelcal USB Touchscreen]) stands "
                                "over"),
              nullptr)
        << text;
}

// What the user's kcminputrc holds before.
struct SettingsCase {
    const char *what;
    const char *before; // nullptr: no file
    // Another line written while the calibration is in place (by KWin or
    // the user), which putting back keeps; "" for none.
    const char *meanwhile;
};

void PrintTo(const SettingsCase &c, std::ostream *os) {
    *os << c.what;
}

class KWinSettingsTest : public KWinDeviceTest,
                         public ::testing::WithParamInterface<SettingsCase> {};

// The calibration put where KWin applies it, as the session's user: KWin's
// property as 16 doubles, which KWin takes at once (never 6, which would
// end it), and the user's kcminputrc entry, every other line as it was; put
// back, the property and the file are as they were, byte for byte.
TEST_P(KWinSettingsTest, TheCalibrationGoesInAndComesBackOut) {
    const SettingsCase &c = GetParam();
    PlugWithKWin(model);
    if (HasFatalFailure())
        return;
    const std::string file = config + "/kcminputrc";
    if (c.before) {
        WriteWholeFile(file, c.before);
        ASSERT_EQ(chown(file.c_str(), Nobody, Nobody), 0);
    }
    const double matrix[6] = {1.02, -0.01, -0.03, 0.02, 1.05, 0.04};
    user.Start(KernelPanelOf(*panel), matrix, config);
    if (HasFatalFailure())
        return;
    const std::string put = user.Ask('p');
    ASSERT_EQ(put.substr(0, 2), "1 ") << put;
    EXPECT_EQ(put, "1 set KDE's touch settings of user nobody: KWin's calibration matrix of "
                   "'Zelcal USB Touchscreen', and CalibrationMatrix in " +
                       file);
    EXPECT_TRUE(WaitForLibinputMatrix(device, "1.02 -0.01 -0.03 0.02 1.05 0.04"))
        << LibinputMatrix(device);
    EXPECT_TRUE(StillRunning(device.program))
        << "KWin's device ended: " << StandardError(device.program);
    EXPECT_EQ(Property("calibrationMatrix"),
              "ad 16 1.02 -0.01 -0.03 0 0.02 1.05 0.04 0 0 0 1 0 0 0 0 1\n");
    const std::string written = ReadWholeFile(file);
    const std::string entry =
        "[Libinput][3823][1][Zelcal USB Touchscreen]\n"
        "CalibrationMatrix=1.02,-0.01,-0.03,0,0.02,1.05,0.04,0,0,0,1,0,0,0,0,1\n";
    EXPECT_NE(written.find(entry), std::string::npos) << written;
    if (c.before) {
        // Every other line as it was.
        for (const char *line :
             {"[Mouse]\n", "cursorTheme=breeze_cursors\n", "NaturalScroll=true\n"})
            EXPECT_EQ(written.find(line) == std::string::npos,
                      std::string(c.before).find(line) == std::string::npos)
                << line << " in\n"
                << written;
        EXPECT_EQ(written.find("CalibrationMatrix=2,"), std::string::npos) << written;
    }
    struct stat status {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, Nobody) << "the file is the user's";
    if (c.meanwhile[0])
        WriteWholeFile(file, written + c.meanwhile);

    const std::string back = user.Ask('b');
    EXPECT_EQ(back, "1 put KDE's touch settings of user nobody back");
    EXPECT_TRUE(WaitForLibinputMatrix(device, Udev)) << LibinputMatrix(device);
    EXPECT_EQ(Property("calibrationMatrix"),
              "ad 16 0.9 0.1 0.05 0 0.2 0.8 0.03 0 0 0 1 0 0 0 0 1\n");
    if (!c.meanwhile[0] && !c.before) {
        EXPECT_FALSE(std::filesystem::exists(file)) << ReadWholeFile(file);
    } else if (!c.meanwhile[0]) {
        EXPECT_EQ(ReadWholeFile(file), c.before);
    } else {
        // The entry as it was, or none; what came meanwhile kept.
        const std::string after = ReadWholeFile(file);
        EXPECT_NE(after.find(c.meanwhile), std::string::npos) << after;
        EXPECT_EQ(after.find("CalibrationMatrix=1.02"), std::string::npos) << after;
        const char *old = c.before ? std::strstr(c.before, "CalibrationMatrix=") : nullptr;
        if (old) {
            EXPECT_NE(after.find(std::string(old, std::strcspn(old, "\n"))), std::string::npos)
                << after;
        }
    }
    // Nothing more to put back.
    EXPECT_EQ(user.Ask('b'), "1 ");
}

constexpr const char *Others = "[Mouse]\ncursorTheme=breeze_cursors\n\n"
                               "[Libinput][1267][12608][ELAN Touchpad]\nNaturalScroll=true\n";
constexpr const char *WithEntry =
    "[Libinput][3823][1][Zelcal USB "
    "Touchscreen]\nCalibrationMatrix=2,0,0,0,0,2,0,0,0,0,1,0,0,0,0,1\n"
    "Enabled=true\n\n[Mouse]\ncursorTheme=breeze_cursors";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, KWinSettingsTest, ::testing::Values(
    SettingsCase{"no kcminputrc", nullptr, ""},
    SettingsCase{"other devices' settings", Others, ""},
    SettingsCase{"an entry of its own, the last line unended", WithEntry, ""},
    SettingsCase{"no kcminputrc, a line added meanwhile", nullptr, "[Keyboard]\nNumLock=0\n"},
    SettingsCase{"an entry of its own, a line added meanwhile", WithEntry, "\n[Keyboard]\nNumLock=0\n"}));
// clang-format on

// As root, the user's settings are not touched: nothing changes.
TEST_F(KWinDeviceTest, RootChangesNoUsersSettings) {
    PlugWithKWin(model);
    if (HasFatalFailure())
        return;
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const double matrix[6] = {1.02, -0.01, -0.03, 0.02, 1.05, 0.04};
    char said[1024];
    EXPECT_FALSE(PutCalibrationInKWin(KernelPanelOf(*panel), matrix, said, sizeof said));
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_STREQ(said,
                 "KDE's touch settings are the session's user's, and are not changed as root");
    EXPECT_FALSE(std::filesystem::exists(config + "/kcminputrc"));
    EXPECT_EQ(LibinputMatrix(device), Udev);
    EXPECT_TRUE(PutKWinCalibrationBack(said, sizeof said));
    EXPECT_STREQ(said, "");
}

} // namespace
