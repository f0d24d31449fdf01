/*
 * Presents touchscreens through umockdev: the sysfs and udev text, the ioctl answers, the udev
 * database record and the event bytes all come from one TouchscreenModel. EnterMockedInputWorld
 * has to run first, because it runs the program again with a private /run and the preload, and
 * Testbed refuses to work without the mark it leaves in the environment. AddTouchscreen then
 * builds a device and gets the descriptor that FingerDown and FingerUp write to, until
 * RemoveTouchscreen takes the device away. The devices share one testbed, made on first use and
 * released at exit.
 */
#include "MockedTouchscreen.h"

#include <umockdev.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <linux/input.h>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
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
// Slots are numbered 0 to 9. Both the range of the slot axis and the length of the slot arrays in
// the ioctl answers derive from this, so they stay in step.
constexpr int Slots = 10;

UMockdevTestbed *testbed = nullptr;

// umockdev removes the testbed's folder in /tmp once the testbed goes.
void RemoveTestbed() {
    g_object_unref(testbed);
}

// The mark in the environment is checked only when the testbed is first made. The exit handler is
// registered after that succeeded, so RemoveTestbed has an object to release.
UMockdevTestbed *Testbed() {
    if (!testbed) {
        if (!std::getenv(InWorld))
            Fail("the test program did not call EnterMockedInputWorld first");
        testbed = umockdev_testbed_new();
        if (!testbed)
            Fail("umockdev made no testbed");
        std::atexit(RemoveTestbed);
    }
    return testbed;
}

// Two digits for each byte in memory order, so an int of 4 on a little-endian machine reads
// 04000000.
std::string Hex(const void *data, std::size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char byte = static_cast<const unsigned char *>(data)[i];
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// Code c becomes bit c % 8 of byte c / 8, so each code has to be below bytes * 8. BTN_TOUCH, 330,
// is bit 2 of byte 41, well inside the 96 bytes given for keys.
std::string Bits(std::size_t bytes, std::initializer_list<int> codes) {
    std::vector<unsigned char> bits(bytes);
    for (int code : codes)
        bits[code / 8] |= 1 << (code % 8);
    return Hex(bits.data(), bits.size());
}

// A text padded to the size libevdev asks for, with its own length first.
std::string Text(const std::string &text, std::size_t asked) {
    std::string padded = text;
    padded.resize(asked, '\0');
    // The number counts the terminating null, as the kernel's return value does: "abc" gives 4 and
    // an empty serial gives 1, each followed by the padded bytes in hex.
    return std::to_string(text.size() + 1) + " " + Hex(padded.data(), padded.size());
}

// The same list drives the axis bitmap and the EVIOCGABS lines, so no axis is advertised without a
// range.
std::vector<int> AbsCodes(const TouchscreenModel &model) {
    if (!model.multiTouch)
        return {ABS_X, ABS_Y};
    // Slot entries in ascending order of the axis code.
    return {ABS_X, ABS_Y, ABS_MT_SLOT, ABS_MT_POSITION_X, ABS_MT_POSITION_Y, ABS_MT_TRACKING_ID};
}

// The fields are value, minimum, maximum, fuzz, flat and resolution. The resolution is in units
// per millimetre, so a maxX of 4096 describes a panel 256 mm wide. The default case serves the two
// Y axes.
input_absinfo AbsInfo(const TouchscreenModel &model, int code) {
    switch (code) {
    case ABS_MT_SLOT:
        return {0, 0, Slots - 1, 0, 0, 0};
    case ABS_MT_TRACKING_ID:
        return {0, 0, 65535, 0, 0, 0};
    case ABS_X:
    case ABS_MT_POSITION_X:
        return {0, 0, model.maxX, 0, 0, 16};
    default:
        return {0, 0, model.maxY, 0, 0, 16};
    }
}

int BusOf(const TouchscreenModel &model) {
    return model.usb ? BUS_USB : BUS_RS232;
}

std::string PhysOf(const TouchscreenModel &model) {
    if (!model.phys.empty())
        return model.phys;
    return model.usb ? "usb-0000:00:14.0-1/input0" : "ttyS0/serio0";
}

// The answers to every evdev ioctl libevdev asks at open, exactly the sizes
// it asks for: another size is answered ENOTTY, and libinput passes the
// device over.
std::string IoctlAnswers(const std::string &node, const TouchscreenModel &model) {
    std::ostringstream out;
    const int version = EV_VERSION;
    const input_id id{static_cast<__u16>(BusOf(model)),
                      static_cast<__u16>(model.usb ? model.vendor : 0),
                      static_cast<__u16>(model.usb ? model.product : 0), 0x0111};
    std::vector<int> absCodes = AbsCodes(model);
    std::string absBits;
    {
        // Bits takes only an initializer list, so the axes chosen at run time are packed here by
        // the same rule. A single-touch panel sets bits 0 and 1, which reads 03 followed by seven
        // zero bytes.
        std::vector<unsigned char> bits(8);
        for (int code : absCodes)
            bits[code / 8] |= 1 << (code % 8);
        absBits = Hex(bits.data(), bits.size());
    }
    out << "@DEV " << node << "\n"
        << "EVIOCGVERSION 0 " << Hex(&version, sizeof version) << "\n"
        << "EVIOCGID 0 " << Hex(&id, sizeof id) << "\n"
        << "EVIOCGNAME(0) " << Text(model.name, 255) << "\n"
        << "EVIOCGPHYS(0) " << Text(PhysOf(model), 255) << "\n"
        << "EVIOCGUNIQ(0) " << Text(model.usb ? model.serial : "", 255) << "\n"
        << "EVIOCGPROP(0) 8 " << Bits(8, {INPUT_PROP_DIRECT}) << "\n"
        << "EVIOCGBIT(0) 8 " << Bits(8, {EV_SYN, EV_KEY, EV_ABS}) << "\n"
        << "EVIOCGBIT(1) 96 " << Bits(96, {BTN_TOUCH}) << "\n"
        << "EVIOCGBIT(2) 8 " << Bits(8, {}) << "\n"
        << "EVIOCGBIT(3) 8 " << absBits << "\n"
        << "EVIOCGBIT(4) 8 " << Bits(8, {}) << "\n"
        << "EVIOCGBIT(5) 8 " << Bits(8, {}) << "\n"
        << "EVIOCGBIT(17) 8 " << Bits(8, {}) << "\n"
        << "EVIOCGBIT(18) 8 " << Bits(8, {}) << "\n"
        << "EVIOCGBIT(21) 16 " << Bits(16, {}) << "\n"
        << "EVIOCGKEY(0) 96 " << Bits(96, {}) << "\n"
        << "EVIOCGLED(0) 8 " << Bits(8, {}) << "\n"
        << "EVIOCGSW(0) 8 " << Bits(8, {}) << "\n";
    for (int code : absCodes) {
        input_absinfo info = AbsInfo(model, code);
        // umockdev names the first with no number.
        out << (code ? "EVIOCGABS(" + std::to_string(code) + ")" : std::string("EVIOCGABS"))
            << " 0 " << Hex(&info, sizeof info) << "\n";
    }
    if (model.multiTouch) {
        for (int code : {ABS_MT_POSITION_X, ABS_MT_POSITION_Y, ABS_MT_TRACKING_ID}) {
            // The request starts with the axis code, followed by one value for each slot: 11
            // integers, 44 bytes. A tracking id of -1 marks a slot as empty, so no finger is down
            // when the device is opened.
            std::vector<__s32> values(Slots + 1, code == ABS_MT_TRACKING_ID ? -1 : 0);
            values[0] = code;
            out << "EVIOCGMTSLOTS(0) 0 " << Hex(values.data(), values.size() * sizeof(__s32))
                << "\n";
        }
    }
    return out.str();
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

// The sysfs and udev description umockdev takes: the event node, and the
// input device it belongs to. For a device added while the system runs,
// libinput takes the udev properties from the uevent, which umockdev builds
// from this.
std::string Description(int number, const TouchscreenModel &model) {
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
        << "L: device=../../input" << n << "\n\n";
    char product[64];
    // Unpadded hex for bus, vendor, product and version, unlike the four-digit id attributes
    // further down: a USB panel with vendor 0x12 and product 0x3 gives 3/12/3/111. The version
    // repeats the 0x0111 of the EVIOCGID answer.
    std::snprintf(product, sizeof product, "%x/%x/%x/111", BusOf(model),
                  model.usb ? model.vendor : 0, model.usb ? model.product : 0);
    // PROP, EV and KEY repeat the ioctl bitmaps as hex words, so a change to one needs the other.
    // INPUT_PROP_DIRECT is bit 1, hence 2; the event types are bits 0, 1 and 3, hence b;
    // BTN_TOUCH, 330, is bit 10 of the sixth 64-bit word, hence 400 before five zero words.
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
    // The database names a character device by its number: event20 has minor 64 + 20, so its
    // record is c13:84.
    const std::string name = "c" + std::to_string(InputMajor) + ":" + Minor(number);
    for (const std::string &dir :
         {MockedInputRoot() + "/run/udev/data", std::string("/run/udev/data")}) {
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
// has seen what was written (see UeventKeptAside).
void KeepKernelsOwnUevent(int number) {
    const std::string n = std::to_string(number);
    std::ifstream in(MockedInputRoot() + "/sys/devices/virtual/input/input" + n + "/event" + n +
                     "/uevent");
    // Only the calibration line is left out of the copy; the other lines are kept as they were
    // read.
    std::string own;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("LIBINPUT_CALIBRATION_MATRIX=", 0) != 0)
            own += line + "\n";
    std::ofstream(UeventKeptAside(number)) << own;
}

// The events of one call share a single time and go out in one write, so the values travel
// together with the SYN_REPORT that closes them. A short write would leave a cut event in the
// stream, so it ends the program.
void Emit(MockedTouchscreen &device, std::initializer_list<input_event> events) {
    std::vector<input_event> stamped(events);
    timeval now;
    gettimeofday(&now, nullptr);
    for (input_event &event : stamped)
        event.time = now;
    const ssize_t size = static_cast<ssize_t>(stamped.size() * sizeof(input_event));
    if (write(device.fd, stamped.data(), static_cast<std::size_t>(size)) != size)
        Fail("cannot write the device's events");
}

input_event Event(int type, int code, int value) {
    input_event event{};
    event.type = static_cast<__u16>(type);
    event.code = static_cast<__u16>(code);
    event.value = value;
    return event;
}

} // namespace

void EnterMockedInputWorld(int argc, char **argv) {
    // The mark is set just before the program runs itself again, so the second pass returns here
    // instead of looping.
    if (std::getenv(InWorld))
        return;
    // Listing the tests asks for no device.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            return;
    if (unshare(CLONE_NEWNS) != 0)
        Fail(std::string("no mount namespace of its own (needs root): ") + std::strerror(errno));
    // The mounts are made private before /run is covered; on a shared mount the new tmpfs would
    // show up outside this namespace as well.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("zelcal-run", "/run", "tmpfs", 0, "mode=755") != 0)
        Fail(std::string("no /run of its own: ") + std::strerror(errno));
    const char *before = std::getenv("LD_PRELOAD");
    // A preload already set is kept after umockdev's: "a.so" becomes
    // "libumockdev-preload.so.0:a.so".
    std::string preload =
        std::string(Preload) + (before && *before ? ":" + std::string(before) : "");
    setenv("LD_PRELOAD", preload.c_str(), 1);
    // The sanitizers' runtime would rather come first; here it need not.
    const char *asan = std::getenv("ASAN_OPTIONS");
    std::string options =
        std::string(asan && *asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
    setenv(InWorld, "1", 1);
    // The dynamic linker reads LD_PRELOAD only when a program starts, hence the new run. The mount
    // namespace survives it. execv returns only on failure, so the next line is reached only then.
    execv("/proc/self/exe", argv);
    Fail(std::string("cannot run again: ") + std::strerror(errno));
}

std::string MockedInputRoot() {
    gchar *root = umockdev_testbed_get_root_dir(Testbed());
    std::string text = root;
    g_free(root);
    return text;
}

// The loader searches the libraries in the order listed, so umockdev's answers a call ahead of the
// second one.
std::vector<std::string> MockedInputEnvironment() {
    return {"UMOCKDEV_DIR=" + MockedInputRoot(),
            std::string("LD_PRELOAD=") + Preload + ":" + ZELCAL_MOCKED_DEVICE_NUMBER};
}

// The order matters. The description comes first, since the ioctl answers are loaded for the node
// it creates. The udev record is written before any uevent, as a listener may look it up at once.
// The input device is announced before the event node below it, and the uevent file is copied
// last, after umockdev has used it. Without announce no uevent is sent, which suits a device added
// before its reader starts.
MockedTouchscreen AddTouchscreen(int number, const TouchscreenModel &model, bool announce) {
    UMockdevTestbed *testbed = Testbed();
    const std::string node = "/dev/input/event" + std::to_string(number);
    GError *error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed, Description(number, model).c_str(), &error))
        Fail("umockdev took no description: " + std::string(error ? error->message : "?"));
    const std::string answers = MockedInputRoot() + "/event" + std::to_string(number) + ".ioctl";
    std::ofstream(answers) << IoctlAnswers(node, model);
    if (!umockdev_testbed_load_ioctl(testbed, node.c_str(), answers.c_str(), &error))
        Fail("umockdev took no ioctl answers: " + std::string(error ? error->message : "?"));
    WriteUdevRecord(number, model);
    MockedTouchscreen device;
    device.number = number;
    device.model = model;
    device.fd = umockdev_testbed_get_dev_fd(testbed, node.c_str());
    if (device.fd < 0)
        Fail("no events to write for " + node);
    if (announce) {
        const std::string input = "/sys/devices/virtual/input/input" + std::to_string(number);
        umockdev_testbed_uevent(testbed, input.c_str(), "add");
        umockdev_testbed_uevent(testbed, (input + "/event" + std::to_string(number)).c_str(),
                                "add");
    }
    KeepKernelsOwnUevent(number);
    return device;
}

// The reverse of adding: the event node goes before the input device that holds it. Each "remove"
// is sent while the device is still in the testbed, because umockdev sends it from the device's
// own uevent file.
void RemoveTouchscreen(MockedTouchscreen &device) {
    UMockdevTestbed *testbed = Testbed();
    const std::string input = "/sys/devices/virtual/input/input" + std::to_string(device.number);
    const std::string event = input + "/event" + std::to_string(device.number);
    umockdev_testbed_uevent(testbed, event.c_str(), "remove");
    umockdev_testbed_remove_device(testbed, event.c_str());
    umockdev_testbed_uevent(testbed, input.c_str(), "remove");
    umockdev_testbed_remove_device(testbed, input.c_str());
    // A later FingerDown or FingerUp on this device then fails in Emit's write and ends the
    // program.
    device.fd = -1;
}

// The slot, 0 to 9, is ignored by a single-touch panel. Otherwise down counts the fingers and
// tracking gives each contact a new id: from down 0 and tracking 7, slot 0 gets id 7 with the
// touch key, then slot 1 gets id 8 without it, leaving down at 2 and tracking at 9.
void FingerDown(MockedTouchscreen &device, int x, int y, int slot) {
    if (!device.model.multiTouch) {
        Emit(device, {Event(EV_ABS, ABS_X, x), Event(EV_ABS, ABS_Y, y), Event(EV_KEY, BTN_TOUCH, 1),
                      Event(EV_SYN, SYN_REPORT, 0)});
        return;
    }
    // The first finger down also sets the legacy axes and the touch key.
    if (device.down++ == 0)
        Emit(device, {Event(EV_ABS, ABS_MT_SLOT, slot),
                      Event(EV_ABS, ABS_MT_TRACKING_ID, device.tracking++),
                      Event(EV_ABS, ABS_MT_POSITION_X, x), Event(EV_ABS, ABS_MT_POSITION_Y, y),
                      Event(EV_ABS, ABS_X, x), Event(EV_ABS, ABS_Y, y), Event(EV_KEY, BTN_TOUCH, 1),
                      Event(EV_SYN, SYN_REPORT, 0)});
    else
        Emit(device, {Event(EV_ABS, ABS_MT_SLOT, slot),
                      Event(EV_ABS, ABS_MT_TRACKING_ID, device.tracking++),
                      Event(EV_ABS, ABS_MT_POSITION_X, x), Event(EV_ABS, ABS_MT_POSITION_Y, y),
                      Event(EV_SYN, SYN_REPORT, 0)});
}

// With multi-touch, each call needs an earlier FingerDown in the same slot, since down is a plain
// count that does not know which slots are in use. The id -1 ends the slot's contact, and the
// touch key is released when the count returns to 0, whichever slot is last.
void FingerUp(MockedTouchscreen &device, int slot) {
    if (!device.model.multiTouch) {
        Emit(device, {Event(EV_KEY, BTN_TOUCH, 0), Event(EV_SYN, SYN_REPORT, 0)});
        return;
    }
    // The last finger up also lifts the touch key.
    if (--device.down == 0)
        Emit(device, {Event(EV_ABS, ABS_MT_SLOT, slot), Event(EV_ABS, ABS_MT_TRACKING_ID, -1),
                      Event(EV_KEY, BTN_TOUCH, 0), Event(EV_SYN, SYN_REPORT, 0)});
    else
        Emit(device, {Event(EV_ABS, ABS_MT_SLOT, slot), Event(EV_ABS, ABS_MT_TRACKING_ID, -1),
                      Event(EV_SYN, SYN_REPORT, 0)});
}
