#include "RootPartsNode.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const std::string &what) {
    std::fprintf(stderr, "cannot present the root part's node: %s\n", what.c_str());
    std::abort();
}

// The bits of a request apart from its size, which the kernel lets a
// reader choose for texts, bits and slots.
unsigned long WithoutSize(unsigned long request) {
    return request & ~(static_cast<unsigned long>(_IOC_SIZEMASK) << _IOC_SIZESHIFT);
}

// The reader's memory at the argument, as much as the request says.
UMockdevIoctlData *Memory(UMockdevIoctlClient *client, std::size_t size) {
    GError *error = nullptr;
    UMockdevIoctlData *memory =
        umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, size, &error);
    g_clear_error(&error);
    return memory;
}

// The int at the start of the reader's memory.
int FirstInt(const UMockdevIoctlData *memory) {
    int value = -1;
    if (memory && static_cast<std::size_t>(memory->data_len) >= sizeof value)
        std::memcpy(&value, memory->data, sizeof value);
    return value;
}

// Fills the reader's memory with `bytes`, as much as it asked for, and
// lets its ioctl() return `result`.
void Answer(UMockdevIoctlClient *client, UMockdevIoctlData *memory, std::size_t size,
            const std::string &bytes, long result) {
    if (!memory) {
        umockdev_ioctl_client_complete(client, -1, EFAULT);
        return;
    }
    std::string filled = bytes.substr(0, size);
    filled.resize(size, '\0');
    umockdev_ioctl_data_update(memory, 0, reinterpret_cast<guint8 *>(filled.data()),
                               static_cast<gint>(size));
    umockdev_ioctl_client_complete(client, std::min<long>(result, static_cast<long>(size)), 0);
}

// The argument itself, as EVIOCGRAB takes it.
unsigned long ArgumentValue(UMockdevIoctlClient *client) {
    const UMockdevIoctlData *argument = umockdev_ioctl_client_get_arg(client);
    unsigned long value = 0;
    std::memcpy(&value, argument->data,
                std::min(sizeof value, static_cast<std::size_t>(argument->data_len)));
    return value;
}

gboolean AnswerIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer data) {
    MockedDevice &device = *static_cast<MockedDevice *>(data);
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    const std::size_t size = _IOC_SIZE(request);
    std::lock_guard<std::mutex> hold(device.lock);
    if (request == EVIOCGRAB) {
        const bool grab = ArgumentValue(client) != 0;
        if (grab && device.grabbedBy && device.grabbedBy != client) {
            umockdev_ioctl_client_complete(client, -1, EBUSY);
            return TRUE;
        }
        device.grabbedBy = grab ? client : nullptr;
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }
    // Resolved once: umockdev keeps the first size asked for.
    UMockdevIoctlData *memory = size ? Memory(client, size) : nullptr;
    bool answered = false;
    if (request == EVIOCSCLOCKID) {
        const int clock = FirstInt(memory);
        // As a kernel before 3.4 answers, where the model says so.
        if (device.model.clockChoice &&
            (clock == CLOCK_REALTIME || clock == CLOCK_MONOTONIC || clock == CLOCK_BOOTTIME)) {
            device.clock = clock;
            umockdev_ioctl_client_complete(client, 0, 0);
        } else {
            umockdev_ioctl_client_complete(client, -1, EINVAL);
        }
        answered = true;
    }
    for (const IoctlAnswer &answer : EvdevAnswers(device.model, device.state)) {
        if (answered || WithoutSize(answer.request) != WithoutSize(request) ||
            (answer.slotsCode >= 0 && FirstInt(memory) != answer.slotsCode))
            continue;
        Answer(client, memory, size, answer.bytes, answer.result);
        answered = true;
    }
    if (!answered)
        umockdev_ioctl_client_complete(client, -1, _IOC_TYPE(request) == 'E' ? EINVAL : ENOTTY);
    if (memory)
        g_object_unref(memory);
    return TRUE;
}

// The node's own end of the terminal, for a moment: to drop what it kept,
// or to hang it up.
template <typename Use> void WithTheNodesEnd(const MockedDevice &device, Use use) {
    const int end = ioctl(device.master, TIOCGPTPEER, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (end < 0)
        return;
    use(end);
    close(end);
}

// Whether any process holds the node open: the terminal's other end hangs
// up once none does, as soon as the last one closes it.
bool Held(const MockedDevice &device) {
    pollfd master{device.master, POLLIN, 0};
    return device.master >= 0 && !(poll(&master, 1, 0) == 1 && (master.revents & POLLHUP));
}

// How many open files of this machine's processes are the node.
int Holders(const MockedDevice &device) {
    char terminal[64];
    if (ptsname_r(device.master, terminal, sizeof terminal) != 0)
        return 0;
    int count = 0;
    std::error_code gone;
    for (const auto &process : std::filesystem::directory_iterator("/proc", gone)) {
        if (!std::isdigit(static_cast<unsigned char>(process.path().filename().string()[0])))
            continue;
        for (const auto &fd : std::filesystem::directory_iterator(process.path() / "fd", gone))
            count += std::filesystem::read_symlink(fd.path(), gone) == terminal;
    }
    return count;
}

void ReaderOpened(UMockdevIoctlBase *, UMockdevIoctlClient *, gpointer data) {
    MockedDevice &device = *static_cast<MockedDevice *>(data);
    std::lock_guard<std::mutex> hold(device.lock);
    // The first reader reads only what comes from now: what the terminal
    // kept of the events a reader before it left unread goes. Another that
    // opens the node beside it (to read the axes' range, say) takes nothing
    // from it. umockdev tells of a reader that closed the node only later,
    // if at all: the open files tell.
    if (device.master >= 0 && Holders(device) <= 1)
        WithTheNodesEnd(device, [](int end) { tcflush(end, TCIFLUSH); });
}

bool WriteWhole(int fd, const std::vector<input_event> &events) {
    const ssize_t size = static_cast<ssize_t>(events.size() * sizeof(input_event));
    return write(fd, events.data(), static_cast<std::size_t>(size)) == size;
}

input_event Dropped(const timeval &time) {
    input_event event{};
    event.time = time;
    event.type = EV_SYN;
    event.code = SYN_DROPPED;
    return event;
}

} // namespace

bool RootPartsNodeHeld(const MockedDevice &device) {
    return Held(device);
}

void AnswerForTheRootPart(UMockdevTestbed *testbed, const std::string &node, MockedDevice &device) {
    UMockdevIoctlBase *handler = umockdev_ioctl_base_new();
    g_signal_connect(handler, "handle-ioctl", G_CALLBACK(AnswerIoctl), &device);
    g_signal_connect(handler, "client-connected", G_CALLBACK(ReaderOpened), &device);
    GError *error = nullptr;
    if (!umockdev_testbed_attach_ioctl(testbed, node.c_str(), handler, &error))
        Fail("umockdev took no answers for " + node + ": " + (error ? error->message : "?"));
    g_object_unref(handler);
}

void WriteForTheRootPart(UMockdevTestbed *testbed, const std::string &node, MockedDevice &device) {
    std::lock_guard<std::mutex> hold(device.lock);
    device.master = umockdev_testbed_get_dev_fd(testbed, node.c_str());
    if (device.master < 0)
        Fail("no events to write for " + node);
    // A reader that does not read must not hold up the test.
    fcntl(device.master, F_SETFL, fcntl(device.master, F_GETFL) | O_NONBLOCK);
}

void WriteRootPartsCopy(MockedDevice &device, std::vector<input_event> events) {
    // The kernel gives a node's events only to its readers, as they come;
    // a grab goes with the reader that closes the node.
    if (!Held(device))
        device.grabbedBy = nullptr;
    if (device.dropping || !Held(device))
        return;
    timespec now{};
    clock_gettime(device.clock, &now);
    for (input_event &event : events)
        event.time = {now.tv_sec, now.tv_nsec / 1000};
    if (WriteWhole(device.master, events))
        return;
    WithTheNodesEnd(device, [](int end) { tcflush(end, TCIFLUSH); });
    if (!WriteWhole(device.master, {Dropped(events.back().time), events.back()}))
        Fail(std::string("cannot write the root part's events: ") + std::strerror(errno));
}

void LoseRootPartsUnread(MockedDevice &device) {
    if (!Held(device))
        return;
    timespec now{};
    clock_gettime(device.clock, &now);
    const timeval time{now.tv_sec, now.tv_nsec / 1000};
    input_event report{};
    report.time = time;
    report.type = EV_SYN;
    report.code = SYN_REPORT;
    WithTheNodesEnd(device, [](int end) { tcflush(end, TCIFLUSH); });
    if (!WriteWhole(device.master, {Dropped(time), report}))
        Fail(std::string("cannot write the root part's events: ") + std::strerror(errno));
}

void HangUpRootPartsNode(MockedDevice &device) {
    std::lock_guard<std::mutex> hold(device.lock);
    if (device.master >= 0)
        WithTheNodesEnd(device, [](int end) { ioctl(end, TIOCVHANGUP); });
    device.master = -1;
}
