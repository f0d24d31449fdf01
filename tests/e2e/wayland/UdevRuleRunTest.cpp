#include "SwayFixture.h"

#include "harness/FileContents.h"
#include "harness/UdevRuleEngine.h"

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const OldCalibration = "40 990 60 980 0";
// What the rule gives for OldCalibration on a 1024x768 output.
const char *const OldMatrix = "1.07789474 0 -0.0421052632 0 1.11304348 -0.0652173913";

std::vector<std::string> Files(const std::string &dir) {
    std::vector<std::string> names;
    if (DIR *folder = opendir(dir.c_str())) {
        while (const dirent *entry = readdir(folder))
            if (entry->d_name[0] != '.')
                names.push_back(entry->d_name);
        closedir(folder);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class UdevRuleTest : public SwayFixture {
  protected:
    void TearDown() override {
        unlink("/run/udev/control");
        SwayFixture::TearDown();
    }

    // zelcal-apply with these arguments on `display`, as udevadm a stand-in
    // that notes its calls in Log().
    ApplyRun ApplyOn(const std::string &display, const std::vector<std::string> &arguments) {
        ProgramOptions options;
        options.display = display;
        options.arguments = arguments;
        options.environment = {"ZELCAL_UDEVADM_LOG=" + Log()};
        return RunApply(options);
    }

    // As though a udev daemon ran: zelcal-apply asks it to reload the rules,
    // has the panel added again, and reads back what udev gives it.
    void PretendUdevdRuns() {
        mkdir("/run/udev", 0755);
        WriteWholeFile("/run/udev/control", "");
    }

    std::string Log() const { return SandboxDir() + "/udevadm.log"; }
    std::string Rule() const { return RulesDir() + "/99-zelcalpu.rules"; }
    std::string Node(const MockedTouchscreen &device) const {
        return "/dev/input/event" + std::to_string(device.number);
    }
};

// Two touchscreens alike in name, vendor, product and serial, as kiosks
// have: --device takes the kernel's node of the one meant, and the rule
// matches where it is plugged in too, so that the other keeps its own.
TEST_F(UdevRuleTest, TwoIdenticalPanelsAreToldApartByTheirPort) {
    TouchscreenModel kiosk = panelModel;
    kiosk.name = "Kiosk Touch";
    kiosk.phys = "usb-0000:00:14.0-1/input0";
    panel = &Plug(kiosk);
    kiosk.phys = "usb-0000:00:14.0-2/input0";
    MockedTouchscreen &second = Plug(kiosk);
    const VirtualScreen *screen = UseOwnXvfb(1024, 768);
    WriteConfirmedDataFile("zelcalpu", OldCalibration);

    const std::string several = "zelcal-apply: several devices could be meant, choose one with "
                                "--device and its node: 'Kiosk Touch' (" +
                                Node(*panel) + "), 'Kiosk Touch' (" + Node(second) + ")\n";
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"--udev", "zelcalpu"},
          {"--udev", "--device", "Kiosk Touch", "zelcalpu"}}) {
        ApplyRun run = ApplyOn(screen->display, arguments);
        ASSERT_TRUE(run.end && run.end->exited);
        EXPECT_EQ(run.end->status, 1);
        EXPECT_EQ(run.err, several);
    }
    EXPECT_TRUE(Files(RulesDir()).empty());

    const struct {
        std::string device;
        const MockedTouchscreen &chosen, &other;
    } choices[] = {{Node(second), second, *panel},
                   {"event" + std::to_string(panel->number), *panel, second},
                   {std::to_string(second.number), second, *panel}};
    for (const auto &choice : choices) {
        ApplyRun run = ApplyOn(screen->display, {"--udev", "--device", choice.device, "zelcalpu"});
        ASSERT_TRUE(run.end && run.end->exited);
        EXPECT_EQ(run.end->status, 0) << choice.device << ": " << run.err;
        EXPECT_NE(ReadWholeFile(Rule()).find("ATTRS{phys}==\"" + choice.chosen.model.phys + "\""),
                  std::string::npos)
            << choice.device;
        EXPECT_EQ(PropertyAfterRules(choice.chosen, RulesDir(), "LIBINPUT_CALIBRATION_MATRIX"),
                  OldMatrix)
            << choice.device;
        EXPECT_EQ(PropertyAfterRules(choice.other, RulesDir(), "LIBINPUT_CALIBRATION_MATRIX"), "")
            << choice.device;
    }
}

// A name the kernel gives longer than what is read of it would make a rule
// that never matches: refused, and nothing written.
TEST_F(UdevRuleTest, ANameReadCutShortIsRefused) {
    TouchscreenModel long_ = panelModel;
    long_.name = std::string(300, 'N');
    panel = &Plug(long_);
    const VirtualScreen *screen = UseOwnXvfb(1024, 768);
    ApplyRun run = ApplyOn(screen->display, {"--udev", "zelcalpu"});
    ASSERT_TRUE(run.end && run.end->exited);
    EXPECT_EQ(run.end->status, 1);
    EXPECT_EQ(run.err.rfind("zelcal-apply: the kernel's name of '", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("(" + Node(*panel) +
                           ") is too long to be read whole, and a rule for what was read would "
                           "never match it\n"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(Files(RulesDir()).empty());
}

// A rule that cannot be written is said so, with status 1; the temporary
// files an earlier run left when it was killed are removed, and nothing
// else.
TEST_F(UdevRuleTest, WritingTheRuleFailsAloudAndLeavesNothingBehind) {
    panel = &Plug(panelModel);
    const VirtualScreen *screen = UseOwnXvfb(1024, 768);
    WriteWholeFile(Rule() + ".k1LLed", "left by a run killed while it wrote");
    WriteWholeFile(Rule() + ".kept", "not a temporary file of ours");
    WriteWholeFile(Rule() + ".n0b0dy", "another user's");
    ASSERT_EQ(chown((Rule() + ".n0b0dy").c_str(), 65534, 65534), 0);
    // One a writer holds, as it does until it renames it.
    WriteWholeFile(Rule() + ".wr1t1n", "being written");
    const int held = open((Rule() + ".wr1t1n").c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    ApplyRun run = ApplyOn(screen->display, {"--udev", "zelcalpu"});
    close(held);
    ASSERT_TRUE(run.end && run.end->exited);
    EXPECT_EQ(run.end->status, 0) << run.err;
    EXPECT_EQ(Files(RulesDir()),
              (std::vector<std::string>{"99-zelcalpu.rules", "99-zelcalpu.rules.kept",
                                        "99-zelcalpu.rules.n0b0dy", "99-zelcalpu.rules.wr1t1n"}));

    std::filesystem::remove_all(RulesDir());
    WriteWholeFile(RulesDir(), "a file where the folder of rules should be");
    run = ApplyOn(screen->display, {"--udev", "zelcalpu"});
    ASSERT_TRUE(run.end && run.end->exited);
    EXPECT_EQ(run.end->status, 1);
    EXPECT_EQ(run.err, "zelcal-apply: cannot write " + Rule() + ": Not a directory\n");
    EXPECT_EQ(run.out, "");
    std::filesystem::remove(RulesDir());
}

// Where a udev daemon runs, the rules are read afresh, the panel removed
// and added again, udev's work waited for, and the matrix udev then gives
// the panel read back: "libinput has the new matrix now" only where it has
// it; and --remove takes the rule, and with the panel added again its
// matrix, away.
TEST_F(UdevRuleTest, WhereUdevdRunsWhatThePanelHasIsReadBack) {
    UseSway({{1024, 768}});
    if (HasFatalFailure())
        return;
    MapPanel(1, Normal);
    PretendUdevdRuns();
    WriteConfirmedDataFile("zelcalpu", OldCalibration);
    ApplyRun run = ApplyOn(sway.display, {"--udev", "zelcalpu"});
    ASSERT_TRUE(run.end && run.end->exited);
    EXPECT_EQ(run.end->status, 0) << run.err;
    EXPECT_EQ(run.out, "zelcal-apply: wrote " + Rule() + " for 'Zelcal USB Touchscreen' (" +
                           Node(*panel) +
                           ") and had it added again: libinput has the new matrix now\n");
    // Reloaded, then removed and added (an "add" written over a "remove"),
    // then settled.
    EXPECT_EQ(ReadWholeFile(Log()),
              "control --reload\nsettle event" + std::to_string(panel->number) + " addove\n");
    Replug();
    EXPECT_EQ(SwayTouchMatrix(sway).size(), 6u);

    // Another rule, read after ours, gives a matrix of its own.
    const std::string vendor = RulesDir() + "/99-zz-vendor.rules";
    WriteWholeFile(vendor, "ATTRS{name}==\"Zelcal USB Touchscreen\", "
                           "ENV{LIBINPUT_CALIBRATION_MATRIX}=\"1 0 0 0 1 0\"\n");
    run = ApplyOn(sway.display, {"--udev", "zelcalpu"});
    ASSERT_TRUE(run.end && run.end->exited);
    EXPECT_EQ(run.end->status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zelcal-apply: wrote " + Rule() + " for 'Zelcal USB Touchscreen' (" +
                           Node(*panel) +
                           ") and had it added again, but udev gives it the matrix \"1 0 0 0 1 "
                           "0\": another rule sets its own\n");
    run = ApplyOn(sway.display, {"--udev", "--remove", "zelcalpu"});
    ASSERT_TRUE(run.end && run.end->exited);
    EXPECT_EQ(run.end->status, 0) << run.err;
    EXPECT_EQ(run.out,
              "zelcal-apply: removed " + Rule() + " for 'Zelcal USB Touchscreen' (" + Node(*panel) +
                  ") and had it added again: libinput now has the matrix \"1 0 0 0 1 0\" that "
                  "another rule gives it\n");

    // Ours alone, then removed: the panel has no matrix once added again.
    ASSERT_EQ(unlink(vendor.c_str()), 0);
    run = ApplyOn(sway.display, {"--udev", "zelcalpu"});
    EXPECT_EQ(run.end->status, 0) << run.err;
    Replug();
    ASSERT_EQ(SwayTouchMatrix(sway).size(), 6u);
    EXPECT_NE(SwayTouchMatrix(sway)[0], 1.0);
    run = ApplyOn(sway.display, {"--udev", "--remove", "zelcalpu"});
    ASSERT_TRUE(run.end && run.end->exited);
    EXPECT_EQ(run.end->status, 0) << run.err;
    EXPECT_EQ(run.out, "zelcal-apply: removed " + Rule() + " for 'Zelcal USB Touchscreen' (" +
                           Node(*panel) +
                           ") and had it added again: libinput has no calibration matrix now\n");
    EXPECT_TRUE(Files(RulesDir()).empty());
    Replug();
    const std::vector<double> identity{1, 0, 0, 0, 1, 0};
    EXPECT_EQ(SwayTouchMatrix(sway), identity);
    run = ApplyOn(sway.display, {"--udev", "--remove", "zelcalpu"});
    EXPECT_EQ(run.end->status, 0) << run.err;
    EXPECT_EQ(run.out, "zelcal-apply: there is no " + Rule() + " to remove\n");
}

// Where a udev daemon runs, a check that puts the previous calibration
// back has the panel added again, for libinput to drop the refused matrix
// at once, and says what it has then.
TEST_F(UdevRuleTest, APutBackHasThePanelAddedAgain) {
    UseSway({{1024, 768}});
    if (HasFatalFailure())
        return;
    MapPanel(1, Normal);
    PretendUdevdRuns();
    WriteConfirmedDataFile("zelcalpu", OldCalibration);
    ApplyRun run = ApplyOn(sway.display, {"--udev", "zelcalpu"});
    ASSERT_TRUE(run.end && run.end->exited);
    ASSERT_EQ(run.end->status, 0) << run.err;
    const ScreenArea area = OutputArea(1);
    CalibrateOnXwayland(PROFILE_10BIT, area, Normal, {240, 3920, 120, 4040});
    if (HasFatalFailure())
        return;
    ASSERT_EQ(unlink(Log().c_str()), 0);
    run = ApplyOn(sway.display, {"--udev", "--check-time", "3", "zelcalpu"});
    ASSERT_TRUE(run.end && run.end->exited);
    EXPECT_EQ(run.end->status, 1);
    EXPECT_EQ(run.err.rfind("zelcal-apply: put the previous calibration back: no touch came "
                            "before the time ran out",
                            0),
              0u)
        << run.err;
    EXPECT_NE(run.err.find("; had 'Zelcal USB Touchscreen' (" + Node(*panel) +
                           ") added again, and libinput has the previous matrix now\n"),
              std::string::npos)
        << run.err;
    // Added again for the check, and again for the put-back.
    const std::string added =
        "control --reload\nsettle event" + std::to_string(panel->number) + " addove\n";
    EXPECT_EQ(ReadWholeFile(Log()), added + added);
}

} // namespace
