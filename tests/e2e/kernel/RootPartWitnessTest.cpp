#include "KernelFixture.h"

#include "calib/CalibrationRange.h"
#include "check/CheckVerdict.h"
#include "e2e/desktop/ZelcalAsUser.h"
#include "fit/MapTargets.h"
#include "harness/FakeInput.h"
#include "harness/FileContents.h"
#include "harness/PrivatePolkit.h"
#include "harness/RootPartLine.h"
#include "harness/WaitFor.h"
#include "steps/StepLine.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace {

const ScreenArea Whole{0, 0, 1024, 768};

bool Exists(const std::string &path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}
const CalibrationRange Old{100, 4000, 300, 3800};
const char *const OldText = "100 4000 300 3800 1";
const std::string Place = "place 1024 768 0 0 1024 768 1 1 4 0 DUMMY0 unknown none\n";

// zelcal's root part driven by hand, on a real X.Org server whose panel is
// a kernel touchscreen: what it keeps, it keeps only where the panel itself
// reported the touches. The root part reads the panel on a node of its own
// (see MockedTouchscreen.h), fed the same touches as the server's.
class RootPartWitnessTest : public KernelFixture {
  protected:
    void SetUp() override {
        KernelFixture::SetUp();
        if (HasFatalFailure())
            return;
        TouchscreenModel model;
        model.name = "Zelcal USB Touchscreen";
        model.maxX = model.maxY = 4095;
        panel = &Plug(model);
        KernelServerSetup setup;
        setup.hotplug = true;
        UseKernelServer(setup);
        if (HasFatalFailure())
            return;
        WriteConfirmedDataFile("zelcals", OldText);
        std::string err;
        ASSERT_EQ(Apply({"zelcals"}, &err).status, 0) << err;
        node = "/dev/input/event" + std::to_string(panel->number);
    }

    // The root part, as root or through pkexec by the administrator at the
    // machine, whom the package's rule lets in without a password.
    void Start(bool throughPkexec,
               const std::vector<std::string> &arguments = {"--serve", "--program", "zelcals"}) {
        if (throughPkexec) {
            ZelcalUsers();
            StandInForLogind(true, true, true);
            root = StartRootPart(ZELCAL_SANDBOX_HELPER, arguments, {}, ZelcalUsers().admin);
        } else {
            root = StartRootPart(std::string(ZELCAL_SANDBOX_BIN) + "/zelcal-root-part", arguments,
                                 RootPartInputEnvironment());
        }
        ASSERT_EQ(NextAnswer(root), "ready");
    }

    void TearDown() override {
        if (root.pid > 0)
            EndRootPart(root);
        StandInForLogind(false);
        KernelFixture::TearDown();
    }

    std::string Say(const std::string &line) { return SayToRootPart(root, line); }

    // The data file a run of zelcals writes from touches at (x0, y0) and
    // (x1, y1), measured through the calibration confirmed; and the panel
    // reading as that calibration says, so that a touch lands on the check's
    // crosses where the user sees them.
    std::string Written(int x0, int y0, int x1, int y1) {
        const CalibrationRange r =
            ComputeCalibration(PROFILE_12BIT, 1024, 768, x0, x1, y0, y1, &Old);
        truth = TruthOf({double(r.minx), double(r.maxx), double(r.miny), double(r.maxy)});
        char text[96];
        std::snprintf(text, sizeof text, "write %d %d %d %d 1\n", r.minx, r.maxx, r.miny, r.maxy);
        return text;
    }

    // Up to the check, for zelcals's data file.
    void UpToTheCheck() {
        ASSERT_EQ(Say("panel x " + node + "\n").rfind("ok zelcals ", 0), 0u);
        ASSERT_EQ(Say(Place), "ok");
        ASSERT_EQ(Say("assume\n"), "ok 0");
        ASSERT_EQ(Say(Written(60, 40, 960, 730)), "ok");
        ASSERT_EQ(Say("begin 15\n"), "ok 0");
    }

    // The root part started as root for the whole map, told the panel and
    // the place.
    void UpToTheMap() {
        Start(false, {"--serve"});
        if (HasFatalFailure())
            return;
        ASSERT_EQ(Say("panel x " + node + "\n"), "ok zelcal none");
        ASSERT_EQ(Say(Place), "ok");
    }

    // A finger on the panel at a screen position, as `truth` reads it.
    void TapAt(MockedTouchscreen &device, double x, double y) {
        const auto [rx, ry] = RawOf(truth, x, y, Whole, device.model.maxX, device.model.maxY);
        Tap(device, rx, ry);
    }

    // The whole map's six targets touched on the panel, as `truth` reads
    // them; the root part's last answer.
    std::string TouchTheMap() {
        std::string answer;
        for (int i = 0; i < MapTargetCount; ++i) {
            if (!SendToRootPart(root, "touch\n"))
                return "";
            const PlanePoint at = MapTarget(i);
            TapAt(*panel, at.x * Whole.width, at.y * Whole.height);
            answer = NextAnswer(root);
            if (i + 1 < MapTargetCount) {
                EXPECT_EQ(answer, "ok next " + std::to_string(i + 1));
            }
        }
        return answer;
    }

    void TouchTheCheckOn(MockedTouchscreen &device, double dx = 0) {
        Target targets[CheckTargetCount];
        CheckTargets(Whole, targets);
        for (const Target &t : targets)
            TapAt(device, t.x + dx, t.y);
    }

    std::string Conf(const std::string &program) {
        return SandboxPath("xorg.conf.d") + "/99-" + program + ".conf";
    }

    // Everything the root part may change.
    std::string Files() {
        std::string all;
        for (const char *dir : {"state", "xorg.conf.d", "etc"})
            for (const auto &[name, what] : DirectoryContents(SandboxPath(dir)))
                if (std::string(dir) != "state" || name != "locks")
                    all += std::string(dir) + "/" + name + ": " + what + "\n";
        return all;
    }

    MockedTouchscreen *panel = nullptr;
    std::string node;
    PanelTruth truth{};
    RootPartLine root;
};

enum class Answered { Nothing, Clicks, OtherPanel, Missed, Panel };

struct Witness {
    const char *what;
    Answered answered;
    bool throughPkexec;
    const char *keep; // how the answer to "keep" begins
};

void PrintTo(const Witness &c, std::ostream *os) {
    *os << c.what << (c.throughPkexec ? ", through pkexec" : ", as root");
}

class KeptWitnessTest : public RootPartWitnessTest,
                        public ::testing::WithParamInterface<Witness> {};

// "keep" keeps what the panel's own touches confirmed at each of the
// check's crosses, and nothing else: not a caller's word alone, nor clicks
// the X server made up (XTEST), nor another panel's touches at the very
// crosses, nor the panel's touches beside one of them. The previous
// calibration is back after each refusal, every file as it was.
TEST_P(KeptWitnessTest, KeepsOnlyWhatThePanelReportedAtTheCrosses) {
    const Witness &c = GetParam();
    TouchscreenModel second;
    second.name = "Zelcal Second Touchscreen";
    second.maxX = second.maxY = 4095;
    second.serial = "ZC0002";
    second.phys = "usb-0000:00:14.0-2/input0";
    MockedTouchscreen &other = Plug(second);
    ASSERT_GE(WaitForDevice(second.name), 0);
    const std::string before = Files();
    Start(c.throughPkexec);
    if (HasFatalFailure())
        return;
    UpToTheCheck();
    if (HasFatalFailure())
        return;
    Target targets[CheckTargetCount];
    CheckTargets(Whole, targets);
    switch (c.answered) {
    case Answered::Nothing:
        break;
    case Answered::Clicks:
        for (const Target &t : targets)
            Touch(dpy, static_cast<int>(t.x), static_cast<int>(t.y));
        XSync(dpy, False);
        break;
    case Answered::OtherPanel:
        TouchTheCheckOn(other);
        break;
    case Answered::Missed:
        TapAt(*panel, targets[0].x, targets[0].y);
        TapAt(*panel, targets[1].x, targets[1].y);
        TapAt(*panel, targets[2].x + 20, targets[2].y);
        TapAt(*panel, targets[3].x, targets[3].y);
        break;
    case Answered::Panel:
        TouchTheCheckOn(*panel);
        break;
    }
    const std::string kept = Say("keep\n");
    EXPECT_EQ(kept.rfind(c.keep, 0), 0u) << kept;
    EXPECT_EQ(EndRootPart(root), 0);
    if (c.answered == Answered::Panel) {
        EXPECT_NE(ReadWholeFile(Conf("zelcals")).find("MatchProduct \"Zelcal USB Touchscreen\""),
                  std::string::npos);
        EXPECT_NE(ReadWholeFile(DataPath("zelcals")), OldText);
    } else {
        EXPECT_EQ(Files(), before);
        EXPECT_EQ(ReadWholeFile(DataPath("zelcals")), OldText);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Answers, KeptWitnessTest, ::testing::Values(
    Witness{"no touch at all", Answered::Nothing, false, "fail the panel itself reported no touch on the first of the check's crosses; put the previous calibration back"},
    Witness{"no touch at all", Answered::Nothing, true, "fail the panel itself reported no touch on the first of the check's crosses; put the previous calibration back"},
    Witness{"XTEST's clicks at the crosses", Answered::Clicks, false, "fail the panel itself reported no touch on the first"},
    Witness{"XTEST's clicks at the crosses", Answered::Clicks, true, "fail the panel itself reported no touch on the first"},
    Witness{"another panel's touches at the crosses", Answered::OtherPanel, false, "fail the panel itself reported no touch on the first"},
    Witness{"another panel's touches at the crosses", Answered::OtherPanel, true, "fail the panel itself reported no touch on the first"},
    Witness{"the third touch 20 px right", Answered::Missed, false, "fail as the panel itself reports it, the touch on the third cross landed 20 px from it"},
    Witness{"the panel's touches at the crosses", Answered::Panel, false, "ok wrote "},
    Witness{"the panel's touches at the crosses", Answered::Panel, true, "ok wrote "}));
// clang-format on

// A calibration of the whole map is fitted from the touches the panel
// reported on its targets, and from nothing else: no numbers are taken
// for it, and a panel mounted with its axes swapped is fitted as it lies.
TEST_F(RootPartWitnessTest, FitsTheWholeMapFromThePanelsOwnTouches) {
    UpToTheMap();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(Say("assume\n"), "ok 0");
    EXPECT_EQ(Say("write 100 4000 300 3800 1\n")
                  .rfind("fail the whole map is written from the "
                         "touches the panel reported",
                         0),
              0u);
    truth = {0, 0.9 * 4096, 0.05 * 4096, 0.9 * 4096, 0, 0.05 * 4096};
    const std::string answer = TouchTheMap();
    double map[6];
    ASSERT_EQ(std::sscanf(answer.c_str(), "ok fitted %lf %lf %lf %lf %lf %lf", &map[0], &map[1],
                          &map[2], &map[3], &map[4], &map[5]),
              6)
        << answer;
    // A touch at a place of the area, as the panel reads it normalised,
    // lands there: x from the panel's y, y from its x.
    const double u = 0.3, v = 0.8;
    const double nx = (0.9 * v + 0.05), ny = (0.9 * u + 0.05);
    EXPECT_NEAR(map[0] * nx + map[1] * ny + map[2], u, 0.002);
    EXPECT_NEAR(map[3] * nx + map[4] * ny + map[5], v, 0.002);
    EXPECT_EQ(Say("touch\n").rfind("fail '", 0), 0u);
    EXPECT_EQ(Say("write\n"), "ok");
    EXPECT_EQ(Say("begin 15\n"), "ok 0");
    TouchTheCheckOn(*panel);
    EXPECT_EQ(Say("keep\n"), "ok wrote " + Conf("zelcal"));
    EXPECT_EQ(EndRootPart(root), 0);
    EXPECT_NE(ReadWholeFile(DataPath("zelcal")), "");
}

// Touches the panel reported before the check began are none of its, even
// on its very crosses: the whole map's touches are read from the start,
// and a finger that goes on touching after the last target confirms
// nothing.
TEST_F(RootPartWitnessTest, TouchesBeforeTheCheckConfirmNothing) {
    const std::string before = Files();
    UpToTheMap();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(Say("assume\n"), "ok 0");
    truth = {0.9 * 4096, 0, 0.05 * 4096, 0, 0.9 * 4096, 0.05 * 4096};
    ASSERT_EQ(TouchTheMap().rfind("ok fitted ", 0), 0u);
    EXPECT_EQ(Say("write\n"), "ok");
    TouchTheCheckOn(*panel);
    EXPECT_EQ(Say("begin 15\n"), "ok 0");
    EXPECT_EQ(Say("keep\n").rfind("fail the panel itself reported no touch on the first", 0), 0u);
    EXPECT_EQ(EndRootPart(root), 0);
    EXPECT_EQ(Files(), before);
}

// Touches that never agree are asked for again, round after round, four
// times at most, then the calibration stops and says why; after "refuse",
// "again" starts afresh, with four rounds of its own, and touches that
// agree are fitted.
TEST_F(RootPartWitnessTest, TouchesThatNeverAgreeStopAfterFourRounds) {
    const std::string before = Files();
    UpToTheMap();
    if (HasFatalFailure())
        return;
    truth = {0.9 * 4096, 0, 0.05 * 4096, 0, 0.9 * 4096, 0.05 * 4096};
    // Each target touched 40 px off, every one another way.
    const double off[MapTargetCount][2] = {{40, 0},  {-40, 0}, {0, 40},
                                           {0, -40}, {40, 40}, {-40, -40}};
    // Touched until the root part stops asking or fits, at most `touches`
    // times; how often it asked for every target again, and its last answer.
    const auto rounds = [&](int touches) {
        std::string answer = "ok next 0";
        int asked = 0, target = 0;
        for (; touches > 0 && std::sscanf(answer.c_str(), "ok %*s %d", &target) == 1; --touches) {
            if (!SendToRootPart(root, "touch\n"))
                break;
            const PlanePoint at = MapTarget(target);
            TapAt(*panel, at.x * Whole.width + off[target][0],
                  at.y * Whole.height + off[target][1]);
            answer = NextAnswer(root);
            asked += answer == "ok all 0";
        }
        return std::make_pair(asked, answer);
    };
    ASSERT_EQ(Say("assume\n"), "ok 0");
    auto [asked, answer] = rounds(6 * 6);
    EXPECT_EQ(answer, "fail the touches did not agree with one another, though touched again 4 "
                      "times");
    EXPECT_EQ(asked, 4) << answer;
    EXPECT_EQ(Say("refuse\n").rfind("ok", 0), 0u);
    EXPECT_EQ(Say("again\n"), "ok");
    ASSERT_EQ(Say("assume\n"), "ok 0");
    std::tie(asked, answer) = rounds(6);
    EXPECT_EQ(answer, "ok all 0");
    for (int i = 0; i < MapTargetCount; ++i) {
        ASSERT_TRUE(SendToRootPart(root, "touch\n"));
        const PlanePoint at = MapTarget(i);
        TapAt(*panel, at.x * Whole.width, at.y * Whole.height);
        answer = NextAnswer(root);
    }
    EXPECT_EQ(answer.rfind("ok fitted ", 0), 0u) << answer;
    EXPECT_EQ(EndRootPart(root), 0);
    EXPECT_EQ(Files(), before);
}

// A serial panel, whose touches only the X server sees, is calibrated only
// on an administrator's password, asked by the root part itself: the rule
// that spares the administrator at the machine the password to calibrate
// spares none for this, and without an agent to ask it, nothing is done.
// Where the user's process that ran pkexec is gone, whatever inherits the
// root part (init) is no one to ask, root though it is.
TEST_F(RootPartWitnessTest, ASerialPanelTakesAnAdministratorsPassword) {
    const std::string before = Files();
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "its caller gone" : "its caller there");
        Start(true, {"--serve"});
        if (HasFatalFailure())
            return;
        if (gone) {
            kill(root.pid, SIGKILL);
            waitpid(root.pid, nullptr, 0);
        }
        const std::string said = Say("panel x - Zelcal serial panel\n");
        EXPECT_EQ(said, gone ? "fail the process that started it is gone"
                             : "fail the root part cannot read this panel's touches (they reach "
                               "the X server alone), so keeping its calibration needs an "
                               "administrator's password, which was not given");
        EXPECT_EQ(Say(Place).rfind("fail ", 0), 0u);
        if (gone) {
            // Its own end, seen by its input closing.
            close(root.steps);
            close(root.answers);
        } else {
            EXPECT_EQ(EndRootPart(root), 0);
        }
        root = RootPartLine{};
        EXPECT_TRUE(WaitFor([&] { return Files() == before; })) << Files();
    }
}

// The root part takes only numbers a calibration can have, and the panel
// as it finds it: a range no run of zelcals writes from touches in its
// quarters, or a flag other than 1, is refused; the panel's name is the
// kernel's, whatever a caller would say; libinput's matrix is udev's; and
// the longest line a step can be, a monitor's name of 63 characters beside
// libinput's nine numbers, is taken whole.
TEST_F(RootPartWitnessTest, TakesOnlyWhatACalibrationCanBe) {
    Start(false);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Say("panel x " + node + " Zelcal Second Touchscreen\n")
                  .rfind("fail 'panel' takes "
                         "a node alone",
                         0),
              0u);
    ASSERT_EQ(Say("panel x " + node + "\n").rfind("ok zelcals ", 0), 0u);
    // libinput's nine numbers as the identity, written long: a line of
    // exactly the most a step may be; one byte more is too long.
    const auto place = [](std::size_t length) {
        std::string numbers[9] = {"1", "0", "0", "0", "1", "0", "0", "0", "1"};
        std::string line;
        for (int padded = 0;; padded = (padded + 1) % 9) {
            line = "place 1024 768 0 0 1024 768 1 1 4 0 " + std::string(63, 'M') + " unknown";
            for (const std::string &number : numbers)
                line += " " + number;
            if (line.size() >= length)
                return line + "\n";
            numbers[padded] += numbers[padded].find('.') == std::string::npos ? "." : "0";
        }
    };
    const std::string tooLong = place(StepLineMax + 1), longest = place(StepLineMax);
    ASSERT_EQ(longest.size(), StepLineMax + 1);
    ASSERT_EQ(tooLong.size(), StepLineMax + 2);
    EXPECT_EQ(Say(tooLong).rfind("fail a line longer than 255 bytes", 0), 0u);
    // A matrix of libinput's own the panel does not have from udev (one set
    // by hand with xinput, say) would stand under the kept calibration.
    EXPECT_EQ(Say("place 1024 768 0 0 1024 768 1 1 4 0 DUMMY0 unknown 1 0 0.02 0 1 0 0 0 1\n"),
              "fail the matrix of libinput's own that the X server's driver applies is not the "
              "one udev gives the panel (none): remove the one set elsewhere first");
    EXPECT_EQ(Say(longest), "ok");
    EXPECT_EQ(Say("assume\n"), "ok 0");
    const std::string good = Written(60, 40, 960, 730);
    std::string unfinished = good;
    unfinished[unfinished.size() - 2] = '0';
    for (const std::string &write : {std::string("write 3583 4095 3583 4095 1\n"), unfinished,
                                     std::string("write 1000 3000 1000 3000 1\n")})
        EXPECT_EQ(Say(write).rfind("fail ", 0), 0u) << write;
    EXPECT_EQ(ReadWholeFile(DataPath("zelcals")), OldText);
    EXPECT_EQ(Say(good), "ok");
    EXPECT_EQ(Say("begin 15\n"), "ok 0");
    TouchTheCheckOn(*panel);
    EXPECT_EQ(Say("keep\n"), "ok wrote " + Conf("zelcals"));
    EXPECT_EQ(EndRootPart(root), 0);
    const std::string kept = ReadWholeFile(Conf("zelcals"));
    EXPECT_NE(kept.find("\tMatchProduct \"Zelcal USB Touchscreen\"\n"), std::string::npos) << kept;
}

// A data file that is a link is written through only where no one but root
// may change the link or any folder on the way: one into a folder a user
// may write, or a link a user owns, is refused, and said, and the file it
// leads to keeps what it held; one of root's in root's folders is followed.
TEST_F(RootPartWitnessTest, WritesOnlyThroughWhatRootAloneMayChange) {
    const std::string data = DataPath("zelcals");
    struct Way {
        const char *what;
        const char *folder;
        mode_t mode;
        bool usersLink; // the data file's link owned by a user
    };
    const Way ways[] = {{"a folder a user may write", "users-own", 0777, false},
                        {"a link a user owns", "roots-own", 0755, true},
                        {"a folder and a link of root's", "roots-own", 0755, false}};
    for (const Way &way : ways) {
        SCOPED_TRACE(way.what);
        const std::string folder = SandboxPath(way.folder);
        ASSERT_EQ(
            std::system(("rm -rf '" + folder + "' && mkdir -m 0755 '" + folder + "'").c_str()), 0);
        ASSERT_EQ(chmod(folder.c_str(), way.mode), 0);
        const std::string target = folder + "/ZeltDataS";
        WriteWholeFile(target, OldText);
        unlink(data.c_str());
        ASSERT_EQ(symlink(target.c_str(), data.c_str()), 0);
        if (way.usersLink) {
            ASSERT_EQ(lchown(data.c_str(), 65534, 65534), 0);
        }
        Start(false);
        if (HasFatalFailure())
            return;
        {
            const std::string said = Say("panel x " + node + "\n");
            ASSERT_EQ(said.rfind("ok zelcals ", 0), 0u) << said;
        }
        ASSERT_EQ(Say(Place), "ok");
        ASSERT_EQ(Say("assume\n"), "ok 0");
        const std::string written = Say(Written(60, 40, 960, 730));
        const bool unsafe = way.mode == 0777 || way.usersLink;
        if (unsafe) {
            EXPECT_EQ(written, "fail did not write " + data + ": it is reached through " +
                                   (way.usersLink ? data : folder) +
                                   ", which someone other than root may change");
            EXPECT_EQ(ReadWholeFile(target), OldText);
        } else {
            EXPECT_EQ(written, "ok");
            EXPECT_NE(ReadWholeFile(target), OldText);
        }
        EndRootPart(root);
        // Put back as it was: the link, and the file it leads to.
        EXPECT_EQ(ReadWholeFile(target), OldText);
        struct stat info;
        EXPECT_EQ(lstat(data.c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
    }
    unlink(data.c_str());
    WriteWholeFile(data, OldText);
    for (const Way &way : ways)
        EXPECT_EQ(std::system(("rm -rf '" + SandboxPath(way.folder) + "'").c_str()), 0);
}

// A data file changed by someone else while its check runs is theirs: the
// root part leaves it as it is, says so, forgets the check, and the next
// calibration runs.
TEST_F(RootPartWitnessTest, ADataFileChangedDuringACheckStopsNoOne) {
    Start(false);
    if (HasFatalFailure())
        return;
    UpToTheCheck();
    if (HasFatalFailure())
        return;
    const std::string theirs = "10 4090 20 4080 1";
    WriteWholeFile(DataPath("zelcals"), theirs);
    const std::string refused = Say("refuse\n");
    EXPECT_NE(
        refused.find("left " + DataPath("zelcals") + " as it is: it changed since the check began"),
        std::string::npos)
        << refused;
    EXPECT_EQ(EndRootPart(root), 0);
    EXPECT_EQ(ReadWholeFile(DataPath("zelcals")), theirs);
    EXPECT_FALSE(Exists(SandboxPath("state") + "/zelcals.pending"));
    Start(false);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Say("panel x " + node + "\n").rfind("ok zelcals ", 0), 0u);
}

// A caller that says nothing holds nothing: the root part puts back what
// it set, and lets the calibration's lock go, once its caller has been
// silent for the whole check's countdown and ten seconds more.
TEST_F(RootPartWitnessTest, ASilentCallerHoldsNothing) {
    Start(false);
    if (HasFatalFailure())
        return;
    ASSERT_EQ(Say("panel x " + node + "\n").rfind("ok zelcals ", 0), 0u);
    ASSERT_EQ(Say(Place), "ok");
    ASSERT_EQ(Say("assume\n"), "ok 0");
    ASSERT_EQ(Say(Written(60, 40, 960, 730)), "ok");
    ASSERT_EQ(Say("begin 3\n"), "ok 0");
    const auto silent = std::chrono::steady_clock::now();
    // Its end, with its input still open.
    int status = 0;
    ASSERT_TRUE(WaitFor([&] { return waitpid(root.pid, &status, WNOHANG) == root.pid; },
                        std::chrono::seconds(90)));
    root.pid = -1;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - silent).count();
    EXPECT_GE(seconds, 4 * 3 + 10 - 1);
    EXPECT_EQ(ReadWholeFile(DataPath("zelcals")), OldText);
    EXPECT_FALSE(Exists(SandboxPath("state") + "/zelcals.pending"));
    EndRootPart(root);
    Start(false);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Say("panel x " + node + "\n").rfind("ok zelcals ", 0), 0u);
}

enum class Full { Etc, State, Run };

struct Filled {
    const char *what;
    Full folder;
    const char *said; // what the answer to "keep" holds
};

void PrintTo(const Filled &c, std::ostream *os) {
    *os << c.what;
}

class FullFolderTest : public RootPartWitnessTest, public ::testing::WithParamInterface<Filled> {
  protected:
    // The folder as it is, on a file system of its own that a filler fills.
    void Fill(const std::string &folder) {
        const std::string aside = folder + "-aside";
        ASSERT_EQ(std::system(
                      ("rm -rf '" + aside + "' && cp -a '" + folder + "' '" + aside + "'").c_str()),
                  0);
        ASSERT_EQ(mount("zelcal-full", folder.c_str(), "tmpfs", 0, "size=64k,mode=0755"), 0);
        mounted.push_back(folder);
        ASSERT_EQ(std::system(("cp -a '" + aside + "/.' '" + folder + "/' && (cat /dev/zero > '" +
                               folder + "/filler' 2>/dev/null; true)")
                                  .c_str()),
                  0);
    }
    void TearDown() override {
        for (const std::string &folder : mounted) {
            umount2(folder.c_str(), MNT_DETACH);
            EXPECT_EQ(std::system(("rm -rf '" + folder + "-aside'").c_str()), 0);
        }
        if (!madeHere.empty()) {
            EXPECT_EQ(std::system(("rm -rf '" + madeHere + "'").c_str()), 0);
        }
        RootPartWitnessTest::TearDown();
    }
    std::vector<std::string> mounted;
    std::string madeHere; // a folder the run made, gone again after it
};

// A full folder at "keep", or at "begin" for a compositor's rule, keeps
// nothing no touch confirmed in effect: the previous calibration is back,
// every record as it was, and the answer names the folder that is full.
TEST_P(FullFolderTest, LeavesNothingUnconfirmedAndNamesTheFolder) {
    const Filled &c = GetParam();
    Start(false);
    if (HasFatalFailure())
        return;
    const std::string run = SandboxPath("run-rules.d");
    if (!Exists(run))
        madeHere = run;
    std::string kept;
    if (c.folder == Full::Run) {
        // For a compositor: the new rule goes where a restart forgets it.
        ASSERT_EQ(Say("panel udev " + node + "\n").rfind("ok zelcals ", 0), 0u);
        ASSERT_EQ(Say(Place), "ok");
        ASSERT_EQ(Say("assume\n").rfind("ok ", 0), 0u);
        ASSERT_EQ(Say(Written(60, 40, 960, 730)), "ok");
        // Made by "assume", for the confirmed calibration's rule.
        ASSERT_TRUE(Exists(run));
        Fill(run);
        if (HasFatalFailure())
            return;
        kept = Say("begin 15\n");
    } else {
        UpToTheCheck();
        if (HasFatalFailure())
            return;
        TouchTheCheckOn(*panel);
        if (c.folder == Full::Etc) {
            Fill(SandboxPath("xorg.conf.d"));
            Fill(SandboxDir());
        } else {
            Fill(SandboxPath("state"));
        }
        if (HasFatalFailure())
            return;
        kept = Say("keep\n");
    }
    const std::string folder = c.folder == Full::Etc   ? SandboxPath("xorg.conf.d")
                               : c.folder == Full::Run ? run
                                                       : SandboxPath("state");
    EXPECT_EQ(kept.rfind("fail ", 0), 0u) << kept;
    EXPECT_NE(kept.find(std::string(c.said) + folder), std::string::npos) << kept;
    EXPECT_EQ(EndRootPart(root), 0);
    EXPECT_EQ(ReadWholeFile(DataPath("zelcals")), OldText);
    EXPECT_FALSE(Exists(Conf("zelcals")));
    EXPECT_FALSE(Exists(SandboxPath("state") + "/zelcals.pending"));
    EXPECT_NE(ReadWholeFile(SandboxPath("state") + "/zelcals.confirmed").find(OldText),
              std::string::npos);
    if (c.folder == Full::Run) {
        EXPECT_FALSE(Exists(run + "/99-zz-zelcals.unconfirmed.rules"));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Folders, FullFolderTest, ::testing::Values(
    Filled{"the configuration's folder and the data file's full", Full::Etc, "No space left on device ("},
    Filled{"the records' folder full", Full::State, "could not write the record of the calibration confirmed in "},
    Filled{"the folder of the rules a restart forgets full, at begin", Full::Run, "No space left on device ("}));
// clang-format on

} // namespace
