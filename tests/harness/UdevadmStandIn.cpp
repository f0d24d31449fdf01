// Stands in for udevadm where the tests pretend a udev daemon runs (they
// make /run/udev/control in their own /run): "control --reload" is noted;
// "settle", which waits until the daemon has handled what the kernel
// announced, applies udev's real rules (ZELCAL_SANDBOX_RULES, and
// ZELCAL_SANDBOX_RUN_RULES as /run's) to every
// mocked input device and writes what they give LIBINPUT_CALIBRATION_MATRIX
// into udev's database, as the daemon would on the "add" written to the
// device's uevent file. Each call is noted in $ZELCAL_UDEVADM_LOG, with
// what each device's uevent file begins with: "remove" written, then "add"
// over it, leaves "addove".

#include "MockedTouchscreen.h"
#include "UdevRuleEngine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>

namespace {

constexpr int FirstEventMinor = 64;

void Note(const std::string &line) {
    if (const char *log = std::getenv("ZELCAL_UDEVADM_LOG"))
        std::ofstream(log, std::ios::app) << line << "\n";
}

// udev's record of event device `number`, with the property as given now.
void Record(int number, std::string value) {
    const std::string path = "/run/udev/data/c13:" + std::to_string(FirstEventMinor + number);
    std::ifstream in(path);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("E:LIBINPUT_CALIBRATION_MATRIX=", 0) == 0)
            continue;
        // The properties follow the record's first line, as udev writes it.
        if (line.rfind("E:", 0) == 0 && !value.empty()) {
            kept += "E:LIBINPUT_CALIBRATION_MATRIX=" + value + "\n";
            value.clear();
        }
        kept += line + "\n";
    }
    std::ofstream(path) << kept;
}

int Settle() {
    const char *root = std::getenv("UMOCKDEV_DIR");
    if (!root)
        return 1;
    const std::string inputs = std::string(root) + "/sys/devices/virtual/input";
    DIR *folder = opendir(inputs.c_str());
    if (!folder)
        return 1;
    while (const dirent *entry = readdir(folder)) {
        int number;
        if (std::sscanf(entry->d_name, "input%d", &number) != 1)
            continue;
        const std::string uevent =
            inputs + "/" + entry->d_name + "/event" + std::to_string(number) + "/uevent";
        std::ifstream in(uevent);
        if (!in)
            continue;
        std::string begins;
        std::getline(in, begins);
        Note("settle event" + std::to_string(number) + " " + begins.substr(0, 6));
        in.close();
        // What a real uevent file reads, whatever was written to it.
        std::ifstream kept(UeventKeptAside(number));
        std::ostringstream text;
        text << kept.rdbuf();
        std::ofstream(uevent) << text.str();
        Record(number, PropertyAfterRules(number, ZELCAL_SANDBOX_RULES,
                                          "LIBINPUT_CALIBRATION_MATRIX", ZELCAL_SANDBOX_RUN_RULES));
    }
    closedir(folder);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    std::string call;
    for (int i = 1; i < argc; ++i)
        call += (i > 1 ? " " : "") + std::string(argv[i]);
    if (argc >= 2 && std::strcmp(argv[1], "settle") == 0)
        return Settle();
    Note(call);
    return argc >= 3 && std::strcmp(argv[1], "control") == 0 &&
                   std::strcmp(argv[2], "--reload") == 0
               ? 0
               : 1;
}
