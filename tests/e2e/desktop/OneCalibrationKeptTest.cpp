// Before any X header, through the fixture: Xlib's macros would break it.
#include "ZelcalOnX.h"

#include "harness/FileContents.h"

#include <set>
#include <string>
#include <vector>

namespace {

struct Keeping {
    const char *what;
    const char *before; // the kind kept first, taken with --adopt
    const char *now;    // the kind kept after it
    // How it is kept: zelcal with these arguments and its check touched;
    // else zelcal-apply --adopt.
    bool byZelcal;
    std::vector<std::string> asked;
};

void PrintTo(const Keeping &c, std::ostream *os) {
    *os << c.what;
}

class OneCalibrationKeptTest : public ZelcalOnX, public ::testing::WithParamInterface<Keeping> {
  protected:
    static std::string KeptConf(const std::string &kind) {
        return SandboxPath("xorg.conf.d") + "/99-" + kind + ".conf";
    }

    static std::string ConfirmedRecord(const std::string &kind) {
        return SandboxPath("state") + "/" + kind + ".confirmed";
    }

    // The kind's calibration kept as an administrator would, for the panel
    // as it reads: the whole map's file made for it first.
    void Adopt(const std::string &kind, std::string *out = nullptr) {
        if (kind == PROFILE_WHOLE_MAP.programName)
            WriteWholeFile(DataPath(kind), MapFileFor(truth, panel->model.maxX));
        std::string err;
        finger = nullptr;
        ASSERT_EQ(Apply({"--adopt", kind}, &err, out).status, 0) << err;
    }
};

// One panel, one kept calibration, whoever keeps the later one: zelcal's
// keep, the whole map or a program's, and --adopt, each take the other
// kind's kept configuration and its record of the calibration confirmed
// out of effect, and say so; a restart reads the later one alone.
TEST_P(OneCalibrationKeptTest, TheOtherKindsKeptFileAndRecordGo) {
    const Keeping &c = GetParam();
    Ready(Panel(1023), PROFILE_10BIT);
    if (HasFatalFailure())
        return;
    Adopt(c.before);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(Exists(KeptConf(c.before)));
    ASSERT_TRUE(Exists(ConfirmedRecord(c.before)));

    std::string said;
    if (c.byZelcal) {
        Start(ZelcalUsers().adminPassword, c.asked);
        CalibrateAndWaitForCheck(PROFILE_10BIT);
        if (HasFatalFailure())
            return;
        TouchTheCrosses();
        EXPECT_EQ(End().status, 0) << Said();
        said = StandardOutput(zelcal);
    } else {
        Adopt(c.now, &said);
        if (HasFatalFailure())
            return;
    }
    EXPECT_NE(
        said.find("; removed " + KeptConf(c.before) + ", " + c.before + "'s for the same panel"),
        std::string::npos)
        << said;
    EXPECT_TRUE(Exists(KeptConf(c.now))) << said;
    EXPECT_TRUE(Exists(ConfirmedRecord(c.now))) << said;
    EXPECT_FALSE(Exists(KeptConf(c.before)));
    EXPECT_FALSE(Exists(ConfirmedRecord(c.before)));
    EXPECT_EQ(DirectoryEntries(SandboxPath("xorg.conf.d")),
              std::set<std::string>{"99-" + std::string(c.now) + ".conf"});
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Kinds, OneCalibrationKeptTest, ::testing::Values(
    Keeping{"zelcal's whole map over zelcalpu's", "zelcalpu", "zelcal", true, {}},
    Keeping{"zelcal --program zelcalpu over the whole map", "zelcal", "zelcalpu", true,
            {"--program", "zelcalpu"}},
    Keeping{"--adopt zelcalpu over the whole map", "zelcal", "zelcalpu", false, {}},
    Keeping{"--adopt zelcal over zelcalpu's", "zelcalpu", "zelcal", false, {}}));
// clang-format on

} // namespace
