// KWin's own input device for one kernel node, on the session bus, as a
// running kwin_wayland publishes it: KWin::LibInput::Device from KWin 5.27's
// libkwin.so.5 (the kwin-common package), made for the node through a real
// libinput, registers /org/kde/KWin/InputDevice/<node's name> with its
// interface org.kde.KWin.InputDevice, and the program takes the name
// org.kde.KWin. Reads and writes of its properties go through KWin's own
// code to libinput.
//
// Says "ready OBJECT" once on the bus, and "libinput matrix: a b c d e f"
// first and whenever libinput's matrix changes; runs until killed.
//
// Debian ships no header for the class: its exported constructor
// Device(libinput_device *, QObject *) is called through dlsym() on zeroed
// memory larger than the object, and everything else goes through Qt's
// meta-objects.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <libinput.h>
#include <unistd.h>

namespace {

int OpenNode(const char *path, int flags, void *) {
    const int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC);
    return fd < 0 ? -1 : fd;
}

void CloseNode(int fd, void *) {
    close(fd);
}

const libinput_interface Nodes = {OpenNode, CloseNode};

[[noreturn]] void Fail(const char *what, const char *detail) {
    std::printf("cannot %s: %s\n", what, detail ? detail : "");
    std::fflush(stdout);
    std::exit(1);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2)
        Fail("start", "give the node, /dev/input/eventN");
    libinput *context = libinput_path_create_context(&Nodes, nullptr);
    libinput_device *device = context ? libinput_path_add_device(context, argv[1]) : nullptr;
    if (!device)
        Fail("have libinput add the node", argv[1]);
    using Constructor = void (*)(void *, libinput_device *, QObject *);
    void *kwin = dlopen("libkwin.so.5", RTLD_NOW | RTLD_GLOBAL);
    if (!kwin)
        Fail("load KWin's library (kwin-common)", dlerror());
    const auto construct = reinterpret_cast<Constructor>(
        dlsym(kwin, "_ZN4KWin8LibInput6DeviceC1EP15libinput_deviceP7QObject"));
    if (!construct)
        Fail("find KWin::LibInput::Device's constructor", dlerror());
    // Far more than the object's size, which no header tells.
    void *object = std::calloc(1, 1 << 16);
    construct(object, device, nullptr);
    if (!QDBusConnection::sessionBus().registerService(QStringLiteral("org.kde.KWin")))
        Fail("take the name org.kde.KWin on the session bus",
             qPrintable(QDBusConnection::sessionBus().lastError().message()));
    std::printf("ready /org/kde/KWin/InputDevice/%s\n", libinput_device_get_sysname(device));
    std::fflush(stdout);

    // KWin's setter changes libinput's matrix at once: looked at often, and
    // said when it changed.
    float last[6] = {9, 9, 9, 9, 9, 9};
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        float matrix[6];
        libinput_device_config_calibration_get_matrix(device, matrix);
        bool changed = false;
        for (int i = 0; i < 6; ++i)
            changed = changed || matrix[i] != last[i];
        if (!changed)
            return;
        for (int i = 0; i < 6; ++i)
            last[i] = matrix[i];
        std::printf("libinput matrix: %g %g %g %g %g %g\n", matrix[0], matrix[1], matrix[2],
                    matrix[3], matrix[4], matrix[5]);
        std::fflush(stdout);
    });
    timer.start(20);
    return application.exec();
}
