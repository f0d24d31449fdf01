#include "ZelcalAsUser.h"

#include "harness/FileContents.h"
#include "harness/MockedTouchscreen.h"

#include <filesystem>
#include <functional>

#include <cstdlib>
#include <sys/stat.h>

const PolkitUsers &ZelcalUsers() {
    // The root part reads the panel beside the X server or the compositor:
    // it has a testbed of its own, which gives it its own copy of the events.
    return StartPrivatePolkit(RootPartInputEnvironment());
}

std::string ZelcalUserHome() {
    // Called for its effect alone: the private polkit is started before the user's folder is asked
    // for.
    ZelcalUsers();
    return UserFolder("home");
}

RunningProgram StartZelcalAsUser(const std::string &display, const std::string &password,
                                 const std::vector<std::string> &arguments,
                                 const std::vector<std::string> &environment) {
    // 0755 lets accounts other than the owner list and enter the folder, but not write to it.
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
    return static_cast<int>(PasswordPromptsIn(TerminalText(zelcal)));
}

namespace {

// The variables of the environment of the root part zelcal started, as the
// kernel has them, that `wanted` takes; false where no root part runs. Only
// this build's: another's may run beside it, in a world of its own.
bool RootPartsVariables(const std::function<bool(const std::string &)> &wanted,
                        std::vector<std::string> &found) {
    const std::string ours = std::string(ZELCAL_SANDBOX_BIN) + "/zelcal-root-part";
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        std::error_code unreadable;
        if (ReadWholeFile(entry.path().string() + "/comm") != "zelcal-root-par\n" ||
            std::filesystem::read_symlink(entry.path() / "exe", unreadable) != ours)
            continue;
        const std::string environment = ReadWholeFile(entry.path().string() + "/environ");
        std::size_t start = 0;
        for (std::size_t end; (end = environment.find('\0', start)) != std::string::npos;
             start = end + 1) {
            const std::string variable = environment.substr(start, end - start);
            if (wanted(variable))
                found.push_back(variable);
        }
        return true;
    }
    return false;
}

} // namespace

std::string RootPartsDisplay() {
    std::vector<std::string> found;
    if (!RootPartsVariables(
            [](const std::string &variable) {
                return variable.rfind("DISPLAY=", 0) == 0 || variable.rfind("XAUTHORITY=", 0) == 0;
            },
            found))
        return "no root part runs";
    std::string display;
    for (const std::string &variable : found)
        display += (display.empty() ? "" : " ") + variable;
    return display.empty() ? "none" : display;
}

std::string RootPartsTestbed() {
    const std::string name = "UMOCKDEV_DIR=";
    std::vector<std::string> found;
    if (!RootPartsVariables(
            [&](const std::string &variable) { return variable.rfind(name, 0) == 0; }, found))
        return "no root part runs";
    return found.empty() ? "none" : found.front().substr(name.size());
}
