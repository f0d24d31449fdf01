/*
 * Turns the command line into options, or ends the process: after the help with Applied, after a
 * mistake with Usage, once the complaint and the usage text are out. Arguments are checked as they
 * are met, so the first mistake is the one named. The device and output names stay pointers into
 * argv, which must outlive the options.
 */
#include "CommandLine.h"

#include "job/CheckTime.h"
#include "job/Messages.h"
#include "text/Translation.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>

namespace {

// The format takes three strings in this order, in a translation too: the name twice, then the
// programs. The 15 seconds are plain text, not read from the options.
void PrintUsage(std::FILE *out) {
    std::fprintf(out,
                 _("usage: %s [-p PROGRAM] [-d NAME|ID|NODE] [-o NAME] [-t SECONDS] [-a]\n"
                   "       %s --help\n"
                   "Calibrates the touch panel from start to finish, as yourself: the mapping the\n"
                   "calibration assumes, six crosses that measure the panel's whole map, its\n"
                   "application, the check a touch keeps or lets the previous calibration come\n"
                   "back by, and what keeps it across a restart. What needs root is asked once,\n"
                   "through polkit. On X, or under a Wayland compositor through its Xwayland.\n"
                   "  -p, --program PROGRAM     a calibration program's two crosses and data file\n"
                   "                            instead (%s)\n"
                   "  -d, --device NAME|ID|NODE the panel, when there is not exactly one\n"
                   "  -o, --output NAME         its monitor, when it is not the primary one\n"
                   "  -t, --check-time SECONDS  until the previous calibration comes back (15)\n"
                   "  -a, --autostart           on X: keep it applied from every session on, with\n"
                   "                            zelcal-apply --watch\n"
                   "  -h, --help                print this summary\n"),
                 Me, Me, ProgramNames());
}

[[noreturn]] __attribute__((format(printf, 1, 2))) void Misused(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    SayLine(format, arguments);
    va_end(arguments);
    PrintUsage(stderr);
    std::exit(Usage);
}

// The reference is always to a profile that was found, so its address can go into the options:
// Misused does not return.
const PanelProfile &Program(const char *name) {
    const PanelProfile *profile = ProfileNamed(name);
    if (!profile)
        Misused(_("no calibration program '%s' (%s)"), name, ProgramNames());
    return *profile;
}

} // namespace

ZelcalOptions ParseZelcalOptions(int argc, char **argv) {
    static const option longOptions[] = {{"program", required_argument, nullptr, 'p'},
                                         {"device", required_argument, nullptr, 'd'},
                                         {"output", required_argument, nullptr, 'o'},
                                         {"check-time", required_argument, nullptr, 't'},
                                         {"autostart", no_argument, nullptr, 'a'},
                                         {"help", no_argument, nullptr, 'h'},
                                         {nullptr, 0, nullptr, 0}};
    ZelcalOptions options;
    opterr = 0;
    // The leading ':' makes a missing value come back as ':' rather than '?', and opterr at 0
    // leaves the complaints to Misused. A new option needs its letter here, its row above and its
    // case below.
    for (int c; (c = getopt_long(argc, argv, ":p:d:o:t:ah", longOptions, nullptr)) != -1;) {
        switch (c) {
        case 'p':
            options.apply.profile = &Program(optarg);
            break;
        case 'd':
            // Both `-d ''` and `--device=` come here, with an optarg that is empty but not null.
            if (!*optarg)
                Misused(_("option '--device' needs a name, an id or a node, not an empty one"));
            options.apply.device = optarg;
            break;
        case 'o':
            if (!*optarg)
                Misused(_("option '--output' needs a name, not an empty one"));
            options.apply.output = optarg;
            break;
        case 't': {
            if (!CheckSecondsOf(optarg, options.apply.checkSeconds))
                Misused(
                    _("option '--check-time' needs a number of seconds from 3 to 600, not '%s'"),
                    optarg);
            break;
        }
        case 'a':
            options.autostart = true;
            break;
        // Ends at once, so later arguments go unread, yet earlier ones were checked: `-d '' -h`
        // still complains.
        case 'h':
            PrintUsage(stdout);
            std::exit(Applied);
        // Only the last word can lack its value, and getopt_long has stepped past it by now, so it
        // is found at optind - 1.
        case ':':
            Misused(_("option '%s' needs a value"), argv[optind - 1]);
        default:
            Misused(_("unrecognized option '%s'"), argv[optind - 1]);
        }
    }
    // With nothing left this is the null pointer that ends argv.
    if (argv[optind])
        Misused(_("no argument is taken, yet '%s' was given"), argv[optind]);
    return options;
}
