#include "SwaySession.h"

#include "SystemProgramRun.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glob.h>

namespace {

// Large enough for the replies of a desk with many devices and outputs.
char reply[1 << 18];
char configuration[1 << 18];

// swaymsg with these arguments after the socket's, into `reply`.
bool Ask(const char *const *arguments) {
    const char *socket = std::getenv("SWAYSOCK");
    char path[256];
    if (!socket || !*socket || !SystemProgram("swaymsg", path, sizeof path))
        return false;
    const char *command[16] = {"swaymsg", "-s", socket};
    int count = 3;
    for (const char *const *a = arguments; *a && count < 15; ++a)
        command[count++] = *a;
    command[count] = nullptr;
    return Output(path, command, reply, sizeof reply);
}

struct Inclusion {
    const char *identifier;
    SwayMapping *mapping;
    int depth;
};

// An include of the configuration: the files its pattern names, read in
// the same state, in their order, as sway reads them; a pattern relative
// to a folder this cannot know is passed over.
void Include(const char *pattern, void *context) {
    Inclusion &inclusion = *static_cast<Inclusion *>(context);
    if (inclusion.depth >= 4 || (pattern[0] != '/' && pattern[0] != '~'))
        return;
    glob_t found{};
    if (glob(pattern, GLOB_TILDE, nullptr, &found) == 0) {
        for (std::size_t i = 0; i < found.gl_pathc; ++i) {
            std::FILE *file = std::fopen(found.gl_pathv[i], "re");
            if (!file)
                continue;
            // One buffer a depth: the including file is still being read.
            static char texts[4][1 << 16];
            char *text = texts[inclusion.depth];
            const std::size_t got = std::fread(text, 1, sizeof texts[0] - 1, file);
            text[got] = '\0';
            std::fclose(file);
            Inclusion deeper{inclusion.identifier, inclusion.mapping, inclusion.depth + 1};
            ReadSwayMapping(text, inclusion.identifier, *inclusion.mapping, Include, &deeper);
        }
    }
    globfree(&found);
}

} // namespace

bool SwaysTouchInput(const char *name, SwayTouchInput &input) {
    const char *arguments[] = {"-r", "-t", "get_inputs", nullptr};
    return Ask(arguments) && FindSwayTouchInput(reply, name, input);
}

bool SetSwaysMatrix(const char *identifier, const char *matrix) {
    // sway reads the command's words itself: the identifier quoted, and
    // none that a quote would not hold.
    if (std::strpbrk(identifier, "\"\\\n"))
        return false;
    char quoted[300];
    std::snprintf(quoted, sizeof quoted, "\"%s\"", identifier);
    char numbers[6][32];
    // A number's minus sign is no option of swaymsg's.
    const char *arguments[12] = {"--", "input", quoted, "calibration_matrix"};
    int count = 4;
    for (const char *at = matrix; count < 10;) {
        while (*at == ' ')
            ++at;
        const std::size_t length = std::strcspn(at, " ");
        if (length == 0 || length >= sizeof numbers[0])
            return false;
        std::snprintf(numbers[count - 4], sizeof numbers[0], "%.*s", static_cast<int>(length), at);
        arguments[count] = numbers[count - 4];
        ++count;
        at += length;
    }
    arguments[count] = nullptr;
    return Ask(arguments);
}

bool SwaysOutputAt(const ScreenArea &area, SwayOutputName &output) {
    const char *arguments[] = {"-r", "-t", "get_outputs", nullptr};
    return Ask(arguments) && FindSwayOutputAt(reply, area, output);
}

bool SwaysMapping(const char *identifier, SwayMapping &mapping) {
    mapping = SwayMapping{};
    const char *arguments[] = {"-r", "-t", "get_config", nullptr};
    if (!Ask(arguments) || !SwayConfigurationText(reply, configuration, sizeof configuration))
        return false;
    Inclusion inclusion{identifier, &mapping, 0};
    ReadSwayMapping(configuration, identifier, mapping, Include, &inclusion);
    return true;
}
