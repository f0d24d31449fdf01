#include "KernelFixture.h"

#include "harness/FileContents.h"
#include "harness/WaitFor.h"
#include "harness/WindowPoking.h"

#include <algorithm>
#include <sys/stat.h>

namespace {

constexpr int CalibratedBound = 2;
const std::vector<float> Identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
const TrueRange Worn{60, 980, 30, 1010};
const ScreenArea Whole{0, 0, 1024, 768};

TouchscreenModel UsbPanel(int max = 1023) {
    TouchscreenModel model;
    model.name = "Zelcal USB Touchscreen";
    model.maxX = model.maxY = max;
    return model;
}

bool Exists(const std::string &path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// What keeps a calibration on X, and whether none other does: the
// calibration kept, as a check or --adopt leaves it.
class KeptCalibrationTest : public KernelFixture {
  protected:
    // A server with the USB panel, on a machine where nothing was ever
    // calibrated, and the user's finger at the check's crosses.
    void FreshMachine(int max = 1023, const TrueRange &range = Worn) {
        panel = &Plug(UsbPanel(max));
        KernelServerSetup setup;
        setup.hotplug = true;
        UseKernelServer(setup);
        if (HasFatalFailure())
            return;
        Touches(range);
    }

    // The finger at the check's crosses, on a panel that reads `range`.
    void Touches(const TrueRange &range) {
        finger = [this, range](double x, double y) {
            Tap(*panel, RawX(range, x, Whole, panel->model.maxX),
                RawY(range, y, Whole, panel->model.maxY));
        };
    }

    // zelcal-apply as the user, not root.
    ApplyRun AsUser(const std::vector<std::string> &arguments) {
        ProgramOptions options;
        options.display = server->display;
        options.unprivileged = true;
        options.arguments = arguments;
        return RunApply(options);
    }

    std::string Conf(const char *program) const {
        return SandboxPath("xorg.conf.d") + "/99-" + program + ".conf";
    }

    MockedTouchscreen *panel = nullptr;
};

// The README's three commands on X, exactly as written, on a machine where
// nothing was ever calibrated: the first as the user, the others as root.
// The third shows the check; its touches keep the calibration, which holds
// after a restart.
TEST_F(KeptCalibrationTest, TheReadmesWayByHandShowsTheCheckAndKeeps) {
    FreshMachine();
    if (HasFatalFailure())
        return;
    ApplyRun first = AsUser({"zelcalpu"});
    ASSERT_TRUE(first.end && first.end->exited);
    ASSERT_EQ(first.end->status, 0) << first.err;
    Calibrate(PROFILE_10BIT, *panel, Worn, Whole);
    if (HasFatalFailure())
        return;
    std::string err, out;
    ProgramEnd end = Apply({"zelcalpu"}, &err, &out);
    EXPECT_EQ(end.status, 0) << err;
    EXPECT_EQ(out.rfind("zelcal-apply: kept the new calibration: each touch landed within ", 0), 0u)
        << out;
    EXPECT_TRUE(Exists(Conf("zelcalpu")));
    EXPECT_LE(WorstLanding(*panel, Worn, Whole, "kept"), CalibratedBound);
    RestartWithKeptConfiguration();
    if (HasFatalFailure())
        return;
    EXPECT_LE(WorstLanding(*panel, Worn, Whole, "after a restart"), CalibratedBound);
}

// A fresh machine where the first step was skipped, and a cross of the
// calibration touched 40 px off: the user's zelcal-apply and watcher apply
// nothing no touch confirmed, and root's shows the check, which puts back
// no calibration at all, as there was none.
TEST_F(KeptCalibrationTest, WithoutTheFirstStepABadCalibrationIsStillCaught) {
    FreshMachine();
    if (HasFatalFailure())
        return;
    Calibrate(PROFILE_10BIT, *panel, Worn, Whole, CrossMiss(1, 40, 0));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Exists(DataPath("zelcalpu")));

    ApplyRun user = AsUser({"zelcalpu"});
    ASSERT_TRUE(user.end && user.end->exited);
    EXPECT_EQ(user.end->status, 1);
    EXPECT_EQ(user.err,
              "zelcal-apply: " + DataPath("zelcalpu") +
                  " holds a calibration no touch has confirmed, and none was ever "
                  "confirmed here; as root, zelcal-apply zelcalpu shows the check that "
                  "keeps it, and zelcal-apply --adopt zelcalpu takes it as it is where it "
                  "was measured elsewhere\n");
    ProgramOptions watching;
    watching.unprivileged = true;
    StartWatcher({"--watch", "zelcalpu"}, watching);
    const std::vector<std::string> said = SaidLines(1, true);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("zelcal-apply: " + DataPath("zelcalpu") +
                                " holds a calibration no touch has confirmed, and none was ever "
                                "confirmed here, so none is applied",
                            0),
              0u)
        << said[0];
    EXPECT_EQ(MatrixOf(panel->model.name), Identity);
    EXPECT_EQ(Stop().status, 0);

    std::string err;
    EXPECT_EQ(Apply({"zelcalpu"}, &err).status, 1);
    EXPECT_EQ(err.rfind("zelcal-apply: put the previous calibration back: the touch on the second "
                        "cross landed ",
                        0),
              0u)
        << err;
    EXPECT_FALSE(Exists(DataPath("zelcalpu")));
    EXPECT_FALSE(Exists(Conf("zelcalpu")));
    EXPECT_EQ(MatrixOf(panel->model.name), Identity);
}

// A calibration measured elsewhere and put in place by an administrator,
// on a machine with a calibration confirmed and the user's watcher
// running: the watcher keeps the confirmed one until root takes the new one
// with --adopt, without a check; then the watcher applies it, and a restart
// reads the same from what --adopt kept.
TEST_F(KeptCalibrationTest, AnAdministratorsCalibrationIsAdoptedWithoutACheck) {
    FreshMachine();
    if (HasFatalFailure())
        return;
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 1");
    ASSERT_EQ(Apply({"zelcalpu"}).status, 0);
    const std::vector<float> old = MatrixOf(panel->model.name);
    ProgramOptions watching;
    watching.unprivileged = true;
    StartWatcher({"--watch", "zelcalpu"}, watching);
    ASSERT_TRUE(KeptUp({"zelcalpu"}, panel->model.name));

    // The fleet's file: the panel's own readings at the screen's edges.
    WriteWholeFile(DataPath("zelcalpu"), "60 980 30 1010 1");
    ASSERT_TRUE(WaitFor([&] {
        return StandardError(watcher).find("holds a calibration no touch has confirmed yet") !=
               std::string::npos;
    })) << StandardError(watcher);
    EXPECT_EQ(MatrixOf(panel->model.name), old);

    ApplyRun user = AsUser({"--adopt", "zelcalpu"});
    ASSERT_TRUE(user.end && user.end->exited);
    EXPECT_EQ(user.end->status, 1);
    EXPECT_EQ(user.err, "zelcal-apply: only root may take " + DataPath("zelcalpu") +
                            " as confirmed: as root, zelcal-apply --adopt zelcalpu\n");

    // No check shows: the fixture's finger would have to touch one.
    finger = nullptr;
    std::string err, out;
    ASSERT_EQ(Apply({"--adopt", "zelcalpu"}, &err, &out).status, 0) << err;
    EXPECT_EQ(out, "zelcal-apply: took the calibration of " + DataPath("zelcalpu") +
                       " as confirmed, without a check; wrote " + Conf("zelcalpu") + "\n");
    EXPECT_LE(WorstLanding(*panel, Worn, Whole, "adopted"), CalibratedBound);
    // The watcher, on the next change, applies the same.
    SetMatrix(panel->model.name, old);
    const int id = DeviceId(panel->model.name);
    FloatDevice(id);
    AttachDevice(id);
    ASSERT_TRUE(KeptUp({"zelcalpu"}, panel->model.name));
    EXPECT_LE(WorstLanding(*panel, Worn, Whole, "the watcher's"), CalibratedBound);
    RestartWithKeptConfiguration();
    if (HasFatalFailure())
        return;
    EXPECT_LE(WorstLanding(*panel, Worn, Whole, "after a restart"), CalibratedBound);
}

// The panel calibrated and kept with one program, worn since, then
// calibrated and kept with the other: the later one alone is kept, and a
// restart gives it, not the older one, the last word.
TEST_F(KeptCalibrationTest, OnePanelKeepsOneCalibration) {
    const TrueRange before{240, 3920, 120, 4040}, worn{300, 3860, 200, 3990};
    FreshMachine(4095, before);
    if (HasFatalFailure())
        return;
    WriteConfirmedDataFile("zelcals", "100 4000 300 3800 0");
    ASSERT_EQ(Apply({"zelcals"}).status, 0);
    Calibrate(PROFILE_12BIT, *panel, before, Whole);
    if (HasFatalFailure())
        return;
    std::string err, out;
    ASSERT_EQ(Apply({"zelcals"}, &err, &out).status, 0) << err;
    ASSERT_TRUE(Exists(Conf("zelcals")));

    Touches(worn);
    WriteConfirmedDataFile("zelcalpu", "40 990 60 980 0");
    ASSERT_EQ(Apply({"zelcalpu"}).status, 0);
    Calibrate(PROFILE_10BIT, *panel, worn, Whole);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(Apply({"zelcalpu"}, &err, &out).status, 0) << err;
    EXPECT_NE(out.find("; removed " + Conf("zelcals") + ", zelcals's for the same panel\n"),
              std::string::npos)
        << out;
    EXPECT_FALSE(Exists(Conf("zelcals")));
    EXPECT_FALSE(Exists(SandboxPath("state") + "/zelcals.confirmed"));
    EXPECT_LE(WorstLanding(*panel, worn, Whole, "kept"), CalibratedBound);
    RestartWithKeptConfiguration();
    if (HasFatalFailure())
        return;
    EXPECT_LE(WorstLanding(*panel, worn, Whole, "after a restart"), CalibratedBound);
}

// A calibration of the whole map, put in place by an administrator for a
// panel mounted with its axes swapped, is applied, kept and watched as a
// data file is: taken with --adopt, it takes the program's kept
// calibration out of effect, the watcher applies it, the configuration it
// wrote gives it after a restart, and each lands the finger within 2 px.
TEST_F(KeptCalibrationTest, AWholeMapIsKeptWhereEveryCalibrationIs) {
    FreshMachine(4095);
    if (HasFatalFailure())
        return;
    WriteConfirmedDataFile("zelcals", "100 4000 300 3800 1");
    finger = nullptr;
    ASSERT_EQ(Apply({"--adopt", "zelcals"}).status, 0);
    ASSERT_TRUE(Exists(Conf("zelcals")));

    const PanelTruth swapped{0, 0.9 * 4096, 0.05 * 4096, 0.9 * 4096, 0, 0.05 * 4096};
    WriteWholeFile(DataPath("zelcal"), MapFileFor(swapped, 4095));
    std::string err, out;
    ASSERT_EQ(Apply({"--adopt", "zelcal"}, &err, &out).status, 0) << err;
    EXPECT_NE(out.find("; removed " + Conf("zelcals") + ", zelcals's for the same panel"),
              std::string::npos)
        << out;
    EXPECT_FALSE(Exists(Conf("zelcals")));
    EXPECT_FALSE(Exists(SandboxPath("state") + "/zelcals.confirmed"));
    EXPECT_LE(WorstLandingOnGrid(*panel, swapped, Whole, "adopted"), CalibratedBound);

    ProgramOptions watching;
    watching.unprivileged = true;
    StartWatcher({"--watch", "zelcal"}, watching);
    SetMatrix(panel->model.name, Identity);
    const int id = DeviceId(panel->model.name);
    FloatDevice(id);
    AttachDevice(id);
    ASSERT_TRUE(KeptUp({"zelcal"}, panel->model.name));
    EXPECT_LE(WorstLandingOnGrid(*panel, swapped, Whole, "the watcher's"), CalibratedBound);
    EXPECT_EQ(Stop().status, 0);
    RestartWithKeptConfiguration();
    if (HasFatalFailure())
        return;
    EXPECT_LE(WorstLandingOnGrid(*panel, swapped, Whole, "after a restart"), CalibratedBound);
}

} // namespace
