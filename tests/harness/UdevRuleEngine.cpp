#include "UdevRuleEngine.h"

#include "ChildOutput.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

[[noreturn]] void Fail(const std::string &what) {
    std::fprintf(stderr, "cannot run udev's rules: %s\n", what.c_str());
    std::abort();
}

// The mocked device's uevent file, which carries the udev properties its
// model was plugged in with (libinput takes them from the uevent of a
// device added), shown to the rules as the kernel's own (see
// UeventKeptAside), without the properties the rules are to give: in a
// mount namespace of the caller's own.
bool KernelsOwnUevent(const std::string &syspath, int number) {
    const char *root = std::getenv("UMOCKDEV_DIR");
    return root &&
           mount(UeventKeptAside(number).c_str(), (std::string(root) + syspath + "/uevent").c_str(),
                 nullptr, MS_BIND, nullptr) == 0;
}

} // namespace

std::string PropertyAfterRules(const MockedTouchscreen &device, const std::string &rulesDir,
                               const std::string &property, const std::string &runRulesDir) {
    return PropertyAfterRules(device.number, rulesDir, property, runRulesDir);
}

std::string PropertyAfterRules(int number, const std::string &rulesDir, const std::string &property,
                               const std::string &runRulesDir) {
    const std::string n = std::to_string(number);
    const std::string syspath = "/sys/devices/virtual/input/input" + n + "/event" + n;
    int out[2];
    if (pipe(out) != 0)
        Fail("no pipe");
    pid_t pid = fork();
    if (pid < 0)
        Fail("fork");
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        // What it says of each rule file it reads is no business of the test.
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 2);
        // Its links and records go to places of its own.
        mkdir("/run/udev", 0755);
        if (unshare(CLONE_NEWNS) != 0 ||
            mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("zelcal-dev", "/dev", "tmpfs", 0, "mode=755") != 0 ||
            mount("zelcal-udev", "/run/udev", "tmpfs", 0, "mode=755") != 0 ||
            mount(rulesDir.c_str(), "/etc/udev/rules.d", nullptr, MS_BIND, nullptr) != 0 ||
            !KernelsOwnUevent(syspath, number))
            _exit(126);
        // Where the folder is not there, neither is udev's: nothing makes it.
        struct stat folder;
        if (!runRulesDir.empty() && stat(runRulesDir.c_str(), &folder) == 0 &&
            (mkdir("/run/udev/rules.d", 0755) != 0 ||
             mount(runRulesDir.c_str(), "/run/udev/rules.d", nullptr, MS_BIND, nullptr) != 0))
            _exit(126);
        execlp("udevadm", "udevadm", "test", syspath.c_str(), nullptr);
        _exit(127);
    }
    close(out[1]);
    int status = 0;
    const std::string text = ChildOutput(out[0], pid, status);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail("udevadm test ended with status " + std::to_string(WEXITSTATUS(status)));
    // The device's properties, one NAME=VALUE a line, after the rules.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(property + "=", 0) == 0)
            return line.substr(property.size() + 1);
    return "";
}
