#include "ByHandCommands.h"

#include "job/CalibrationSource.h"

#include <climits>
#include <cstdio>

void ByHandCommands(const PanelProfile *profile, bool udev, char *text, std::size_t size) {
    const char *program = profile ? profile->programName : "PROGRAM";
    const PathBuffer data = profile ? DataFilePathOf(*profile) : PathBuffer{"DATAFILE"};
    char which[2 * PATH_MAX + 256] = "";
    if (!profile) {
        const PathBuffer tenBit = DataFilePathOf(PROFILE_10BIT),
                         twelveBit = DataFilePathOf(PROFILE_12BIT);
        std::snprintf(which, sizeof which,
                      " (PROGRAM and DATAFILE: %s and %s for a 10-bit panel, %s and %s otherwise)",
                      PROFILE_10BIT.programName, tenBit.text, PROFILE_12BIT.programName,
                      twelveBit.text);
    }
    if (udev)
        std::snprintf(
            text, size,
            "from a terminal in this session: xhost +si:localuser:root; then as root: "
            "zelcal-apply --udev %s; sed -i --follow-symlinks 's/ 1$/ 0/' %s (where it is "
            "there); %s; "
            "zelcal-apply --udev %s; then xhost -si:localuser:root%s",
            program, data.text, program, program, which);
    else
        std::snprintf(text, size,
                      "from a terminal in this session: zelcal-apply %s; then as root: sed -i "
                      "--follow-symlinks 's/ 1$/ 0/' %s (where it is there); %s; zelcal-apply %s%s",
                      program, data.text, program, program, which);
}
