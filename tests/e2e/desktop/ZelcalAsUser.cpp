/*
 * Runs zelcal as the session's user against a private polkit and mocked input devices, then counts
 * password prompts by reading the text its terminal showed.
 */
#include "ZelcalAsUser.h"

#include "harness/MockedTouchscreen.h"

#include <sys/stat.h>

const PolkitUsers &ZelcalUsers() {
    return StartPrivatePolkit(MockedInputEnvironment());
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

// Counts matches in the terminal's text at the moment of the call, so a prompt still to come is
// missed; case matters, and "password:" adds nothing.
int PasswordPrompts(RunningProgram &zelcal) {
    const std::string shown = TerminalText(zelcal);
    int count = 0;
    for (std::size_t at = shown.find("Password:"); at != std::string::npos;
         at = shown.find("Password:", at + 1))
        ++count;
    return count;
}
