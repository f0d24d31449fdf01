/*
 * Runs Xvfb servers for tests, leaving the launch and the wait for readiness to StartXServer and
 * the ending to EndTestServer. A caller either owns a server and stops it itself, or borrows one
 * from a map keyed by width and height, whose destructor stops them as the program exits.
 */
#include "VirtualScreen.h"

#include "XServerStart.h"

#include <map>
#include <utility>

namespace {

struct SharedScreens {
    std::map<std::pair<int, int>, VirtualScreen> screens;
    ~SharedScreens() {
        for (auto &entry : screens)
            StopVirtualScreen(entry.second);
    }
};

} // namespace

VirtualScreen StartVirtualScreen(int width, int height, const std::string &secondScreen) {
    std::vector<std::string> command = {
        "Xvfb",      "-screen",
        "0",         std::to_string(width) + "x" + std::to_string(height) + "x24",
        "-nolisten", "tcp",
        "-noreset"};
    if (!secondScreen.empty())
        command.insert(command.end(), {"-screen", "1", secondScreen + "x24"});
    StartedServer started = StartXServer(command, "is the xvfb package installed?");
    return {started.pid, started.display};
}

void StopVirtualScreen(VirtualScreen &screen) {
    EndTestServer(screen.pid);
}

const VirtualScreen &SharedVirtualScreen(int width, int height) {
    static SharedScreens shared;
    auto key = std::make_pair(width, height);
    auto found = shared.screens.find(key);
    // A size is started once, on its first request; std::map never moves its entries, so
    // references handed out earlier outlast later insertions.
    if (found == shared.screens.end())
        found = shared.screens.emplace(key, StartVirtualScreen(width, height)).first;
    return found->second;
}
