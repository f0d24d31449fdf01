#include "ZelcalAsUser.h"

#include "harness/BuildProcesses.h"
#include "harness/FileContents.h"
#include "harness/MockedTouchscreen.h"

#include <cstdlib>
#include <sys/stat.h>

const PolkitUsers &ZelcalUsers() {
    return StartPrivatePolkit(MockedInputEnvironment());
}

std::string ZelcalUserHome() {
    ZelcalUsers();
    return UserFolder("home");
}

RunningProgram StartZelcalAsUser(const std::string &display, const std::string &password,
                                 const std::vector<std::string> &arguments,
                                 const std::vector<std::string> &environment) {
    const PolkitUsers &users = ZelcalUsers();
    // The user finds the panel through udev's view of the mocked devices.
    chmod(MockedInputRoot().c_str(), 0755);
    ProgramOptions options;
    options.display = display;
    options.user = users.user;
    options.terminal = !password.empty();
    options.password = password;
    options.arguments = arguments;
    options.environment = {"HOME=" + ZelcalUserHome(), "XDG_RUNTIME_DIR=" + UserFolder("runtime"),
                           "USER=" + users.user, "LOGNAME=" + users.user};
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    return StartProgram(std::string(ZELCAL_SANDBOX_BIN) + "/zelcal", options);
}

std::string FrozenClock() {
    const char *preload = std::getenv("LD_PRELOAD");
    return "LD_PRELOAD=" + std::string(preload ? preload : "") + ":" + ZELCAL_FROZEN_CLOCK;
}

int PasswordPrompts(RunningProgram &zelcal) {
    const std::string shown = TerminalText(zelcal);
    int count = 0;
    for (std::size_t at = shown.find("Password:"); at != std::string::npos;
         at = shown.find("Password:", at + 1))
        ++count;
    return count;
}

std::string RootPartsDisplay() {
    for (pid_t pid : ProcessesNamed("zelcal-root-par", ZELCAL_SANDBOX_BIN)) {
        const std::string environment = ReadWholeFile("/proc/" + std::to_string(pid) + "/environ");
        std::string display;
        std::size_t start = 0;
        for (std::size_t end; (end = environment.find('\0', start)) != std::string::npos;
             start = end + 1) {
            const std::string variable = environment.substr(start, end - start);
            if (variable.rfind("DISPLAY=", 0) == 0 || variable.rfind("XAUTHORITY=", 0) == 0)
                display += (display.empty() ? "" : " ") + variable;
        }
        return display.empty() ? "none" : display;
    }
    return "no root part runs";
}
