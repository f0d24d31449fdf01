/*
 * Reads /proc afresh on each call, for one process's state or to search by name and program
 * folder.
 */
#include "BuildProcesses.h"

#include "FileContents.h"

#include <filesystem>

char ProcessState(pid_t pid) {
    const std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    // The name in parentheses may itself hold ')' or spaces, so the last ')' counts: "7 (a) b) S
    // 1" gives 'S'.
    const std::size_t end = stat.rfind(')');
    return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : '?';
}

std::vector<pid_t> ProcessesNamed(const std::string &name, const std::string &programs) {
    std::vector<pid_t> found;
    // The slash keeps /a/bin from matching /a/bin2/x.
    const std::string folder = programs + "/";
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        // A process may end mid-scan: its link then reads as an empty path, which matches no
        // folder.
        std::error_code gone;
        if (pid.find_first_not_of("0123456789") == std::string::npos &&
            ReadWholeFile(entry.path().string() + "/comm") == name + "\n" &&
            std::filesystem::read_symlink(entry.path() / "exe", gone).string().rfind(folder, 0) ==
                0 &&
            ProcessState(std::stoi(pid)) != 'Z')
            found.push_back(std::stoi(pid));
    }
    return found;
}
