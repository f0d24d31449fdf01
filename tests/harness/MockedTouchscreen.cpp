#include "MockedTouchscreen.h"

#include "EvdevAnswers.h"
#include "RootPartsNode.h"
#include "RunOfItsOwn.h"

#include <umockdev.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <linux/input.h>
#include <map>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const std::string &what) {
    std::fprintf(stderr, "cannot present a mocked touchscreen: %s\n", what.c_str());
    std::abort();
}

constexpr const char *Preload = "libumockdev-preload.so.0";
constexpr const char *InWorld = "ZELCAL_MOCKED_INPUT_WORLD";
// The kernel's input devices' major, and the first minor of eventN.
constexpr int InputMajor = 13;
constexpr int FirstEventMinor = 64;

// The session's testbed: the X server's, the compositor's, the test's own
// libudev calls'; and the root part's.
UMockdevTestbed *testbed = nullptr;
UMockdevTestbed *rootPartsTestbed = nullptr;
std::string sessionRoot, rootPartsRoot;

// Each device's state, by its number, which is never used again: the root
// part's testbed answers from it for as long as a reader holds its node.
std::map<int, std::unique_ptr<MockedDevice>> kernelSide;

// umockdev removes the testbed's folder in /tmp once the testbed goes.
void RemoveTestbeds() {
    g_object_unref(rootPartsTestbed);
    g_object_unref(testbed);
}

std::string RootOf(UMockdevTestbed *bed) {
    gchar *root = umockdev_testbed_get_root_dir(bed);
    std::string text = root;
    g_free(root);
    return text;
}

UMockdevTestbed *Testbed() {
    if (!testbed) {
        if (!std::getenv(InWorld))
            Fail("the test program did not call EnterMockedInputWorld first");
        testbed = umockdev_testbed_new();
        rootPartsTestbed = umockdev_testbed_new();
        if (!testbed || !rootPartsTestbed)
            Fail("umockdev made no testbed");
        sessionRoot = RootOf(testbed);
        rootPartsRoot = RootOf(rootPartsTestbed);
        // Each testbed names itself in $UMOCKDEV_DIR as it is made: this
        // program, and all it starts, see the session's.
        setenv("UMOCKDEV_DIR", sessionRoot.c_str(), 1);
        std::atexit(RemoveTestbeds);
    }
    return testbed;
}

UMockdevTestbed *RootPartsTestbed() {
    Testbed();
    return rootPartsTestbed;
}

// Runs `what` on each testbed, with $UMOCKDEV_DIR naming it: umockdev
// reads a device's uevent file through its own preload, at the path in
// /sys, as it sends a uevent.
void ForEachTestbed(const std::function<void(UMockdevTestbed *)> &what) {
    what(Testbed());
    setenv("UMOCKDEV_DIR", rootPartsRoot.c_str(), 1);
    what(rootPartsTestbed);
    setenv("UMOCKDEV_DIR", sessionRoot.c_str(), 1);
}

// What a program needs to see the devices of the testbed at `root`.
std::vector<std::string> EnvironmentOf(const std::string &root) {
    return {"UMOCKDEV_DIR=" + root,
            std::string("LD_PRELOAD=") + Preload + ":" + ZELCAL_MOCKED_DEVICE_NUMBER};
}

MockedDevice &KernelSideOf(const MockedTouchscreen &device) {
    return *kernelSide.at(device.number);
}

std::string Minor(int number) {
    return std::to_string(FirstEventMinor + number);
}

// The udev properties a USB or serial touchscreen has.
std::vector<std::string> UdevProperties(const TouchscreenModel &model) {
    std::vector<std::string> properties = {"ID_INPUT=1", "ID_INPUT_TOUCHSCREEN=1", "ID_SEAT=seat0"};
    // A serial panel has no such identity, so these entries are left out. The ioctl answers and
    // the sysfs text agree with that by giving zeros and an empty uniq.
    if (model.usb) {
        char text[64];
        properties.push_back("ID_BUS=usb");
        std::snprintf(text, sizeof text, "ID_VENDOR_ID=%04x", model.vendor);
        properties.push_back(text);
        std::snprintf(text, sizeof text, "ID_MODEL_ID=%04x", model.product);
        properties.push_back(text);
        properties.push_back("ID_SERIAL=" + model.serial);
    }
    if (!model.udevCalibration.empty())
        properties.push_back("LIBINPUT_CALIBRATION_MATRIX=" + model.udevCalibration);
    return properties;
}

// The sysfs and udev description umockdev takes: the input device, and its
// event node. For a device added while the system runs, libinput takes the
// udev properties from the uevent, which umockdev builds from this.
std::string EventNodeDescription(int number, const TouchscreenModel &model) {
    const std::string n = std::to_string(number);
    std::ostringstream out;
    out << "P: /devices/virtual/input/input" << n << "/event" << n << "\n"
        << "N: input/event" << n << "\n"
        << "E: DEVNAME=/dev/input/event" << n << "\n";
    for (const std::string &property : UdevProperties(model))
        out << "E: " << property << "\n";
    out << "E: MAJOR=" << InputMajor << "\n"
        << "E: MINOR=" << Minor(number) << "\n"
        << "E: SUBSYSTEM=input\n"
        << "E: TAGS=:seat:\n"
        << "A: dev=" << InputMajor << ":" << Minor(number) << "\n"
        << "L: device=../../input" << n << "\n";
    return out.str();
}

std::string InputDeviceDescription(int number, const TouchscreenModel &model) {
    const std::string n = std::to_string(number);
    std::ostringstream out;
    char product[64];
    std::snprintf(product, sizeof product, "%x/%x/%x/111", BusOf(model),
                  model.usb ? model.vendor : 0, model.usb ? model.product : 0);
    out << "P: /devices/virtual/input/input" << n << "\n"
        << "E: ID_INPUT=1\n"
        << "E: ID_INPUT_TOUCHSCREEN=1\n"
        << "E: NAME=\"" << model.name << "\"\n"
        << "E: PRODUCT=" << product << "\n"
        << "E: PROP=2\n"
        << "E: EV=b\n"
        << "E: KEY=400 0 0 0 0 0\n"
        << "E: SUBSYSTEM=input\n"
        << "E: TAGS=:seat:\n"
        // Each ends in a line break, as sysfs gives it.
        << "A: name=" << model.name << "\\n\n"
        << "A: phys=" << PhysOf(model) << "\\n\n"
        << "A: uniq=" << (model.usb ? model.serial : "") << "\\n\n"
        << "A: properties=2\\n\n";
    char id[128];
    std::snprintf(id, sizeof id,
                  "A: id/bustype=%04x\\n\nA: id/vendor=%04x\\n\nA: id/product=%04x\\n\n",
                  BusOf(model), model.usb ? model.vendor : 0, model.usb ? model.product : 0);
    out << id;
    return out.str();
}

// libudev takes a device for set up only with a record in its database;
// umockdev 0.17 reads the machine's own, hence the private /run.
void WriteUdevRecord(int number, const TouchscreenModel &model) {
    std::string record = "I:1\n";
    for (const std::string &property : UdevProperties(model))
        record += "E:" + property + "\n";
    record += "G:seat\nQ:seat\nV:1\n";
    const std::string name = "c" + std::to_string(InputMajor) + ":" + Minor(number);
    for (const std::string &dir : {sessionRoot + "/run/udev/data", rootPartsRoot + "/run/udev/data",
                                   std::string("/run/udev/data")}) {
        std::string command = "mkdir -p '" + dir + "'";
        if (std::system(command.c_str()) != 0)
            Fail("cannot make " + dir);
        std::ofstream(dir + "/" + name) << record;
    }
}

// umockdev writes the device's udev properties into its uevent file, and
// sends them from there with a uevent; the kernel's own file holds none of
// them. That is kept aside: a real uevent file takes "add" or "remove" as a
// request and reads the same after it, where umockdev's keeps what is
// written over it, and a stand-in for udevd puts the kernel's back once it
// has seen what was written (see UeventKeptAside). The root part's testbed
// keeps the same, for what it runs.
void KeepKernelsOwnUevent(int number) {
    const std::string n = std::to_string(number);
    std::ifstream in(sessionRoot + "/sys/devices/virtual/input/input" + n + "/event" + n +
                     "/uevent");
    std::string own;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("LIBINPUT_CALIBRATION_MATRIX=", 0) != 0)
            own += line + "\n";
    for (const std::string &root : {sessionRoot, rootPartsRoot})
        std::ofstream(root + "/uevent" + n) << own;
}

input_event Event(int type, int code, int value) {
    input_event event{};
    event.type = static_cast<__u16>(type);
    event.code = static_cast<__u16>(code);
    event.value = value;
    return event;
}

// The kernel's emulation of a single-touch panel by a multi-touch one: the
// oldest finger down on ABS_X and ABS_Y, BTN_TOUCH while any is; each sent
// where it changed.
void ReportFirstFinger(const TouchscreenModel &model, EvdevState &state,
                       std::vector<input_event> &events) {
    const MockedFinger *oldest = nullptr;
    for (const MockedFinger &finger : state.fingers)
        if (finger.tracking >= 0 && (!oldest || finger.tracking < oldest->tracking))
            oldest = &finger;
    if (oldest && model.legacyAxes) {
        if (oldest->x != state.x)
            events.push_back(Event(EV_ABS, ABS_X, state.x = oldest->x));
        if (oldest->y != state.y)
            events.push_back(Event(EV_ABS, ABS_Y, state.y = oldest->y));
    }
    if (state.touching != (oldest != nullptr)) {
        state.touching = oldest != nullptr;
        events.push_back(Event(EV_KEY, BTN_TOUCH, state.touching));
    }
}

// One frame of the device's events, which `change` makes as it changes
// its state: to the X server or the compositor (unless the root part's
// reader grabbed the device), and to the root part.
void Frame(MockedTouchscreen &device,
           const std::function<void(MockedDevice &, std::vector<input_event> &)> &change) {
    MockedDevice &kernel = KernelSideOf(device);
    std::lock_guard<std::mutex> hold(kernel.lock);
    std::vector<input_event> events;
    change(kernel, events);
    events.push_back(Event(EV_SYN, SYN_REPORT, 0));
    if (!kernel.grabbedBy) {
        std::vector<input_event> stamped = events;
        timeval now;
        gettimeofday(&now, nullptr);
        for (input_event &event : stamped)
            event.time = now;
        const ssize_t size = static_cast<ssize_t>(stamped.size() * sizeof(input_event));
        if (write(device.fd, stamped.data(), static_cast<std::size_t>(size)) != size)
            Fail("cannot write the device's events");
    }
    WriteRootPartsCopy(kernel, events);
}

} // namespace

std::string PhysOf(const TouchscreenModel &model) {
    if (!model.phys.empty())
        return model.phys;
    return model.usb ? "usb-0000:00:14.0-1/input0" : "ttyS0/serio0";
}

int BusOf(const TouchscreenModel &model) {
    return model.usb ? BUS_USB : BUS_RS232;
}

void EnterMockedInputWorld(int argc, char **argv) {
    if (std::getenv(InWorld))
        return;
    // Listing the tests asks for no device.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return;
    EnterRunOfItsOwn();
    const char *before = std::getenv("LD_PRELOAD");
    std::string preload =
        std::string(Preload) + (before && *before ? ":" + std::string(before) : "");
    setenv("LD_PRELOAD", preload.c_str(), 1);
    // The sanitizers' runtime would rather come first; here it need not.
    const char *asan = std::getenv("ASAN_OPTIONS");
    std::string options =
        std::string(asan && *asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
    setenv(InWorld, "1", 1);
    execv("/proc/self/exe", argv);
    Fail(std::string("cannot run again: ") + std::strerror(errno));
}

std::string MockedInputRoot() {
    Testbed();
    return sessionRoot;
}

std::vector<std::string> MockedInputEnvironment() {
    return EnvironmentOf(MockedInputRoot());
}

std::string RootPartInputRoot() {
    Testbed();
    return rootPartsRoot;
}

std::vector<std::string> RootPartInputEnvironment() {
    return EnvironmentOf(RootPartInputRoot());
}

void AsTheRootPart(const std::function<void()> &what) {
    setenv("UMOCKDEV_DIR", RootPartInputRoot().c_str(), 1);
    what();
    setenv("UMOCKDEV_DIR", sessionRoot.c_str(), 1);
}

namespace {

void Add(UMockdevTestbed *bed, const std::string &description) {
    GError *error = nullptr;
    if (!umockdev_testbed_add_from_string(bed, description.c_str(), &error))
        Fail("umockdev took no description: " + std::string(error ? error->message : "?"));
}

} // namespace

MockedTouchscreen AddTouchscreen(int number, const TouchscreenModel &model) {
    UMockdevTestbed *session = Testbed();
    const std::string n = std::to_string(number);
    const std::string node = "/dev/input/event" + n;
    // umockdev sends the uevent of each device as it is given it: whatever
    // hears of the node finds it ready, its parent, its udev record and its
    // answers there first, as the kernel and udevd have them.
    WriteUdevRecord(number, model);
    ForEachTestbed([&](UMockdevTestbed *bed) { Add(bed, InputDeviceDescription(number, model)); });
    const std::string answers = sessionRoot + "/event" + n + ".ioctl";
    std::ofstream(answers) << IoctlRecord(node, EvdevAnswers(model, EvdevState{}));
    GError *error = nullptr;
    if (!umockdev_testbed_load_ioctl(session, node.c_str(), answers.c_str(), &error))
        Fail("umockdev took no ioctl answers: " + std::string(error ? error->message : "?"));
    std::unique_ptr<MockedDevice> &kernel = kernelSide[number];
    kernel = std::make_unique<MockedDevice>();
    kernel->model = model;
    AnswerForTheRootPart(RootPartsTestbed(), node, *kernel);
    ForEachTestbed([&](UMockdevTestbed *bed) { Add(bed, EventNodeDescription(number, model)); });
    WriteForTheRootPart(RootPartsTestbed(), node, *kernel);
    MockedTouchscreen device;
    device.number = number;
    device.model = model;
    device.fd = umockdev_testbed_get_dev_fd(session, node.c_str());
    if (device.fd < 0)
        Fail("no events to write for " + node);
    KeepKernelsOwnUevent(number);
    return device;
}

void RemoveTouchscreen(MockedTouchscreen &device) {
    const std::string input = "/sys/devices/virtual/input/input" + std::to_string(device.number);
    const std::string event = input + "/event" + std::to_string(device.number);
    ForEachTestbed([&](UMockdevTestbed *bed) {
        umockdev_testbed_uevent(bed, event.c_str(), "remove");
        umockdev_testbed_remove_device(bed, event.c_str());
        umockdev_testbed_uevent(bed, input.c_str(), "remove");
        umockdev_testbed_remove_device(bed, input.c_str());
    });
    HangUpRootPartsNode(KernelSideOf(device));
    device.fd = -1;
}

void FingerDown(MockedTouchscreen &device, int x, int y, int slot) {
    Frame(device, [&](MockedDevice &kernel, std::vector<input_event> &events) {
        EvdevState &state = kernel.state;
        if (!device.model.multiTouch) {
            state.touching = true;
            state.x = x;
            state.y = y;
            events = {Event(EV_ABS, ABS_X, x), Event(EV_ABS, ABS_Y, y),
                      Event(EV_KEY, BTN_TOUCH, 1)};
            return;
        }
        state.slot = slot;
        state.fingers[slot] = {kernel.nextTracking++, x, y};
        events = {Event(EV_ABS, ABS_MT_SLOT, slot),
                  Event(EV_ABS, ABS_MT_TRACKING_ID, state.fingers[slot].tracking),
                  Event(EV_ABS, ABS_MT_POSITION_X, x), Event(EV_ABS, ABS_MT_POSITION_Y, y)};
        ReportFirstFinger(device.model, state, events);
    });
}

void FingerMove(MockedTouchscreen &device, int x, int y, int slot) {
    Frame(device, [&](MockedDevice &kernel, std::vector<input_event> &events) {
        EvdevState &state = kernel.state;
        if (!device.model.multiTouch) {
            state.x = x;
            state.y = y;
            events = {Event(EV_ABS, ABS_X, x), Event(EV_ABS, ABS_Y, y)};
            return;
        }
        state.slot = slot;
        state.fingers[slot].x = x;
        state.fingers[slot].y = y;
        events = {Event(EV_ABS, ABS_MT_SLOT, slot), Event(EV_ABS, ABS_MT_POSITION_X, x),
                  Event(EV_ABS, ABS_MT_POSITION_Y, y)};
        ReportFirstFinger(device.model, state, events);
    });
}

void FingerUp(MockedTouchscreen &device, int slot) {
    Frame(device, [&](MockedDevice &kernel, std::vector<input_event> &events) {
        EvdevState &state = kernel.state;
        if (!device.model.multiTouch) {
            state.touching = false;
            events = {Event(EV_KEY, BTN_TOUCH, 0)};
            return;
        }
        state.slot = slot;
        state.fingers[slot].tracking = -1;
        events = {Event(EV_ABS, ABS_MT_SLOT, slot), Event(EV_ABS, ABS_MT_TRACKING_ID, -1)};
        ReportFirstFinger(device.model, state, events);
    });
}

void LoseRootPartsEvents(MockedTouchscreen &device, const std::function<void()> &meanwhile) {
    MockedDevice &kernel = KernelSideOf(device);
    {
        std::lock_guard<std::mutex> hold(kernel.lock);
        kernel.dropping = true;
    }
    meanwhile();
    std::lock_guard<std::mutex> hold(kernel.lock);
    kernel.dropping = false;
    LoseRootPartsUnread(kernel);
}

bool RootPartReads(const MockedTouchscreen &device) {
    MockedDevice &kernel = KernelSideOf(device);
    std::lock_guard<std::mutex> held(kernel.lock);
    return RootPartsNodeHeld(kernel);
}
