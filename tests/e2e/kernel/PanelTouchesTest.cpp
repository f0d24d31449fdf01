#include "KernelFixture.h"

#include "harness/FileContents.h"
#include "harness/PanelTouch.h"
#include "harness/WaitFor.h"
#include "harness/XIEventWait.h"
#include "rootpart/PanelTouches.h"

#include <X11/extensions/XInput2.h>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <linux/input.h>
#include <ostream>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {

// The monotonic clock in milliseconds, as the reader gives its times.
long NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// What the test does to the panel, and when the root part's reader reads.
struct Act {
    enum Kind {
        Down,   // a finger down at (x, y) in `slot`
        Move,   // moved there
        Up,     // lifted
        Tap,    // down at (x, y) and lifted
        Read,   // the reader reads what has come, as where poll() woke it
        Forget, // ForgetPanelTouches
        Lost,   // `acts` happen while the reader falls behind: SYN_DROPPED
        Away,   // `acts` happen with the reader closed; it opens the node again
        Beside, // another opens the node beside the reader, asks, and closes it
        Replug, // unplugged (the reader is told it went), plugged in again
    } kind;
    int x = 0, y = 0, slot = 0;
    std::vector<Act> acts = {};
};
Act Down(int x, int y, int slot = 0) {
    return {Act::Down, x, y, slot};
}
Act Move(int x, int y, int slot = 0) {
    return {Act::Move, x, y, slot};
}
Act Up(int slot = 0) {
    return {Act::Up, 0, 0, slot};
}
Act Tap(int x, int y) {
    return {Act::Tap, x, y};
}
const Act Read{Act::Read};
const Act Forget{Act::Forget};
Act Lost(std::vector<Act> acts) {
    return {Act::Lost, 0, 0, 0, acts};
}
Act Away(std::vector<Act> acts) {
    return {Act::Away, 0, 0, 0, acts};
}
const Act Replug{Act::Replug};
const Act Beside{Act::Beside};

struct Point {
    int x, y;
};

struct TouchCase {
    std::string what;
    TouchscreenModel model;
    std::vector<Act> acts;
    std::vector<Point> touches; // what the reader gives, in order: where each lifted
    std::vector<Point> presses; // where the X server's pointer went down, in order
};

void PrintTo(const TouchCase &c, std::ostream *os) {
    *os << c.what;
}

TouchscreenModel Panel(bool multiTouch, int minX, int maxX, int minY, int maxY,
                       bool legacyAxes = true) {
    TouchscreenModel model;
    model.name = multiTouch ? "Zelcal Multi-touch Panel" : "Zelcal Single-touch Panel";
    model.multiTouch = multiTouch;
    model.legacyAxes = legacyAxes;
    model.minX = minX;
    model.maxX = maxX;
    model.minY = minY;
    model.maxY = maxY;
    return model;
}
const TouchscreenModel Single = Panel(false, 0, 1023, 0, 1023);
const TouchscreenModel Multi = Panel(true, 0, 4095, 0, 2047);
const TouchscreenModel NoLegacyAxes = Panel(true, 0, 4095, 0, 4095, false);
const TouchscreenModel OffZero = Panel(false, 100, 3999, 200, 3799);

// On the real X.Org server with libinput reading the panel, the root
// part's reader opened on its node of its own: every touch reaches both,
// the X server as a press and a release on the screen, the reader as a
// whole touch at its raw position, in order, within the time the test
// took; the reader opened read-only and non-blocking, without a grab (which
// would take the events from the X server), and reads the axes' range.
class PanelTouchesTest : public KernelFixture, public ::testing::WithParamInterface<TouchCase> {
  protected:
    void TearDown() override {
        if (readerOpen)
            ClosePanelTouches(reader);
        KernelFixture::TearDown();
    }

    void OpenReader(const MockedTouchscreen &device) {
        const std::string node = "/dev/input/event" + std::to_string(device.number);
        int error = 0;
        AsTheRootPart([&] { error = OpenPanelTouches(node.c_str(), reader); });
        ASSERT_EQ(error, 0) << node;
        readerOpen = true;
        const int flags = fcntl(PanelTouchesFd(reader), F_GETFL);
        EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
        EXPECT_TRUE(flags & O_NONBLOCK);
        const TouchscreenModel &m = device.model;
        EXPECT_EQ(reader.range.minX, m.minX);
        EXPECT_EQ(reader.range.maxX, m.maxX);
        EXPECT_EQ(reader.range.minY, m.minY);
        EXPECT_EQ(reader.range.maxY, m.maxY);
    }

    void ReadWhatCame() {
        RawTouch touch{};
        TouchRead read;
        while ((read = NextPanelTouch(reader, touch)) == TouchRead::Touch)
            touches.push_back(touch);
        EXPECT_EQ(read, TouchRead::Nothing);
    }

    void Do(const std::vector<Act> &acts) {
        for (const Act &act : acts) {
            switch (act.kind) {
            case Act::Down:
                FingerDown(*panel, act.x, act.y, act.slot);
                break;
            case Act::Move:
                FingerMove(*panel, act.x, act.y, act.slot);
                break;
            case Act::Up:
                FingerUp(*panel, act.slot);
                break;
            case Act::Tap:
                Tap(*panel, act.x, act.y);
                break;
            case Act::Read:
                ReadWhatCame();
                break;
            case Act::Forget:
                ForgetPanelTouches(reader);
                break;
            case Act::Lost:
                LoseRootPartsEvents(*panel, [&] { Do(act.acts); });
                break;
            case Act::Away:
                ClosePanelTouches(reader);
                readerOpen = false;
                Do(act.acts);
                OpenReader(*panel);
                break;
            case Act::Replug:
                Replugged();
                break;
            case Act::Beside:
                AsTheRootPart([&] {
                    const std::string node = "/dev/input/event" + std::to_string(panel->number);
                    const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK);
                    int version = 0;
                    EXPECT_EQ(ioctl(fd, EVIOCGVERSION, &version), 0);
                    close(fd);
                });
                break;
            }
            if (HasFatalFailure())
                return;
        }
    }

    // The panel unplugged: the reader says it went, whatever was read. The
    // same panel plugged in again, as a new node: a reader opened there
    // reads its touches.
    void Replugged() {
        ReadWhatCame();
        Unplug(*panel);
        RawTouch touch{};
        EXPECT_TRUE(WaitFor([&] { return NextPanelTouch(reader, touch) == TouchRead::Gone; }));
        EXPECT_EQ(NextPanelTouch(reader, touch), TouchRead::Gone);
        ASSERT_TRUE(WaitForNoDevice(panel->model.name));
        ClosePanelTouches(reader);
        readerOpen = false;
        panel = &Plug(panel->model);
        ASSERT_GE(WaitForDevice(panel->model.name), 0);
        OpenReader(*panel);
    }

    // Where the X server puts raw reading (x, y): libinput takes each axis
    // from [min, max + 1) onto the screen.
    Landing OnScreen(const Point &raw) const {
        const TouchscreenModel &m = panel->model;
        return {W * double(raw.x - m.minX) / (m.maxX - m.minX + 1),
                H * double(raw.y - m.minY) / (m.maxY - m.minY + 1)};
    }

    // The presses and releases the X server delivered, `count` of each.
    std::vector<Landing> Presses(std::size_t count) {
        std::vector<Landing> presses;
        std::size_t releases = 0;
        while (presses.size() < count || releases < count) {
            const bool came = WaitForXIEvent(
                dpy,
                [&](const XGenericEventCookie &cookie) {
                    const auto *event = static_cast<const XIDeviceEvent *>(cookie.data);
                    if (cookie.evtype == XI_ButtonPress)
                        presses.push_back({event->root_x, event->root_y});
                    releases += cookie.evtype == XI_ButtonRelease;
                    return cookie.evtype == XI_ButtonPress || cookie.evtype == XI_ButtonRelease;
                },
                std::chrono::seconds(30));
            if (!came)
                break;
        }
        EXPECT_EQ(releases, count);
        return presses;
    }

    PanelTouches reader{};
    bool readerOpen = false;
    MockedTouchscreen *panel = nullptr;
    std::vector<RawTouch> touches;
};

TEST_P(PanelTouchesTest, EachTouchReachesTheXServerAndTheRootPartsReader) {
    const TouchCase &c = GetParam();
    panel = &Plug(c.model);
    KernelServerSetup setup;
    setup.hotplug = true;
    UseKernelServer(setup);
    if (HasFatalFailure())
        return;
    WatchPanelPresses(dpy);
    OpenReader(*panel);
    if (HasFatalFailure())
        return;
    const long before = NowMs();
    Do(c.acts);
    if (HasFatalFailure())
        return;
    ReadWhatCame();
    const long after = NowMs();

    ASSERT_EQ(touches.size(), c.touches.size());
    for (std::size_t i = 0; i < touches.size(); ++i) {
        EXPECT_EQ(touches[i].x, c.touches[i].x) << "touch " << i;
        EXPECT_EQ(touches[i].y, c.touches[i].y) << "touch " << i;
        EXPECT_LE(before, touches[i].downMs) << "touch " << i;
        EXPECT_LE(touches[i].downMs, touches[i].upMs) << "touch " << i;
        EXPECT_LE(touches[i].upMs, after) << "touch " << i;
        if (i > 0) {
            EXPECT_LE(touches[i - 1].upMs, touches[i].downMs) << "touch " << i;
        }
    }
    const std::vector<Landing> presses = Presses(c.presses.size());
    ASSERT_EQ(presses.size(), c.presses.size());
    for (std::size_t i = 0; i < presses.size(); ++i) {
        const Landing expected = OnScreen(c.presses[i]);
        EXPECT_NEAR(presses[i].x, expected.x, 1) << "press " << i;
        EXPECT_NEAR(presses[i].y, expected.y, 1) << "press " << i;
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Panels, PanelTouchesTest, ::testing::Values(
    TouchCase{"single-touch taps, one moved before it lifted", Single,
              {Tap(100, 200), Read, Tap(900, 50), Down(300, 600), Move(310, 610), Move(320, 640), Up()},
              {{100, 200}, {900, 50}, {320, 640}}, {{100, 200}, {900, 50}, {300, 600}}},
    TouchCase{"single-touch, a range that starts above zero", OffZero,
              {Tap(150, 250), Tap(3900, 3700)},
              {{150, 250}, {3900, 3700}}, {{150, 250}, {3900, 3700}}},
    TouchCase{"multi-touch taps, the first finger on the single-touch axes", Multi,
              {Tap(400, 300), Down(3000, 1500), Move(3100, 1600), Up(), Tap(4000, 2000)},
              {{400, 300}, {3100, 1600}, {4000, 2000}}, {{400, 300}, {3000, 1500}, {4000, 2000}}},
    TouchCase{"a second finger down and lifted meanwhile is no touch", Multi,
              {Down(1000, 500), Down(3000, 1500, 1), Move(3200, 1700, 1), Up(1), Up(0), Tap(50, 60)},
              {{1000, 500}, {50, 60}}, {{1000, 500}, {50, 60}}},
    // The kernel reports the finger left down on the single-touch axes.
    TouchCase{"the first finger lifted first: the touch ends with the second, where it is", Multi,
              {Down(1000, 500), Down(3000, 1500, 1), Up(0), Move(3300, 1800, 1), Up(1)},
              {{3300, 1800}}, {{1000, 500}}},
    TouchCase{"multi-touch without single-touch axes: its first slot's finger", NoLegacyAxes,
              {Down(1000, 500), Down(3000, 3500, 1), Up(0), Up(1), Tap(2000, 2500)},
              {{1000, 500}, {2000, 2500}}, {{1000, 500}, {2000, 2500}}},
    TouchCase{"forgotten: a touch that ended before and one under way are none", Single,
              {Tap(100, 100), Down(200, 200), Move(250, 250), Forget, Move(260, 260), Up(), Tap(700, 800)},
              {{700, 800}}, {{100, 100}, {200, 200}, {700, 800}}},
    TouchCase{"forgotten while nothing was down: the next touch counts", Multi,
              {Tap(100, 100), Read, Forget, Tap(2000, 1000)},
              {{100, 100}, {2000, 1000}}, {{100, 100}, {2000, 1000}}},
    TouchCase{"SYN_DROPPED: a touch whose lift was lost ends where the device's state says", Single,
              {Down(100, 100), Read, Lost({Move(500, 600), Up()}), Read, Tap(800, 900)},
              {{500, 600}, {800, 900}}, {{100, 100}, {800, 900}}},
    TouchCase{"SYN_DROPPED on multi-touch: the same", Multi,
              {Down(100, 100), Down(900, 900, 1), Read, Lost({Move(2500, 1200), Up(1), Up(0)}), Read, Tap(4000, 50)},
              {{2500, 1200}, {4000, 50}}, {{100, 100}, {4000, 50}}},
    TouchCase{"SYN_DROPPED while the finger stays down: it ends with its lift", Single,
              {Down(100, 100), Read, Lost({Move(300, 400)}), Read, Up()},
              {{300, 400}}, {{100, 100}}},
    TouchCase{"SYN_DROPPED in place of a whole touch: none is made up", Single,
              {Tap(10, 10), Read, Lost({Tap(500, 500), Down(600, 600), Move(650, 650), Up()}), Read, Tap(900, 100)},
              {{10, 10}, {900, 100}}, {{10, 10}, {500, 500}, {600, 600}, {900, 100}}},
    TouchCase{"a reader reads only what comes once it opened the node", Single,
              {Tap(100, 100), Away({Tap(200, 200)}), Tap(400, 400)},
              {{400, 400}}, {{100, 100}, {200, 200}, {400, 400}}},
    TouchCase{"a finger down when the reader opened the node is no touch", Multi,
              {Away({Down(300, 300)}), Move(350, 350), Up(), Tap(400, 400)},
              {{400, 400}}, {{300, 300}, {400, 400}}},
    TouchCase{"another that opens the node beside the reader takes nothing from it", Multi,
              {Tap(100, 100), Down(200, 200), Beside, Up(), Beside, Tap(300, 300)},
              {{100, 100}, {200, 200}, {300, 300}}, {{100, 100}, {200, 200}, {300, 300}}},
    TouchCase{"unplugged and plugged in again as a new node", Single,
              {Tap(100, 200), Down(300, 300), Replug, Tap(400, 500)},
              {{100, 200}, {400, 500}}, {{100, 200}, {300, 300}, {400, 500}}},
    TouchCase{"multi-touch unplugged and plugged in again", Multi,
              {Tap(1000, 200), Replug, Tap(3000, 1000)},
              {{1000, 200}, {3000, 1000}}, {{1000, 200}, {3000, 1000}}}));
// clang-format on

class PanelTouchClockTest : public KernelFixture, public ::testing::WithParamInterface<bool> {};

// The reader's times are the events' own, the kernel's monotonic clock's
// where it takes the reader's choice of clock (since Linux 3.4); else, as
// the kernel's wall clock may jump, the times they were read. The test
// lets the clock run on between writing and reading to tell them apart.
TEST_P(PanelTouchClockTest, TimesAreTheEventsOwnWhereTheKernelTakesTheClock) {
    TouchscreenModel model = Single;
    model.clockChoice = GetParam();
    MockedTouchscreen &panel = Plug(model);
    KernelServerSetup setup;
    setup.hotplug = true;
    UseKernelServer(setup);
    if (HasFatalFailure())
        return;
    PanelTouches reader{};
    int error = 0;
    AsTheRootPart([&] {
        error =
            OpenPanelTouches(("/dev/input/event" + std::to_string(panel.number)).c_str(), reader);
    });
    ASSERT_EQ(error, 0);
    EXPECT_EQ(reader.ownTimes, model.clockChoice);
    const long before = NowMs();
    FingerDown(panel, 100, 100);
    const long down = NowMs();
    ASSERT_TRUE(WaitFor([&] { return NowMs() > down + 5; }));
    RawTouch touch{};
    EXPECT_EQ(NextPanelTouch(reader, touch), TouchRead::Nothing);
    const long downRead = NowMs();
    FingerUp(panel);
    const long up = NowMs();
    ASSERT_TRUE(WaitFor([&] { return NowMs() > up + 5; }));
    ASSERT_EQ(NextPanelTouch(reader, touch), TouchRead::Touch);
    const long upRead = NowMs();
    ClosePanelTouches(reader);
    if (model.clockChoice) {
        EXPECT_LE(before, touch.downMs);
        EXPECT_LE(touch.downMs, down);
        EXPECT_LE(downRead, touch.upMs);
        EXPECT_LE(touch.upMs, up);
    } else {
        EXPECT_LT(down + 5, touch.downMs);
        EXPECT_LE(touch.downMs, downRead);
        EXPECT_LT(up + 5, touch.upMs);
        EXPECT_LE(touch.upMs, upRead);
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, PanelTouchClockTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "ClockChosen" : "BeforeLinux3_4");
                         });

class PanelTouchesOpenTest : public KernelFixture {};

// A node that is none at all, or a file that is no input device, is said
// as the errno.
TEST_F(PanelTouchesOpenTest, ANodeThatCannotBeReadIsSaidAsTheErrno) {
    const std::string file = SandboxDir() + "/not-a-device";
    WriteWholeFile(file, "text");
    PanelTouches reader{};
    int missing = 0, notInput = 0;
    AsTheRootPart([&] {
        missing = OpenPanelTouches("/dev/input/event999", reader);
        notInput = OpenPanelTouches(file.c_str(), reader);
    });
    EXPECT_EQ(missing, ENOENT);
    EXPECT_EQ(notInput, ENOTTY);
}

} // namespace
