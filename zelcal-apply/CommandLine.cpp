#include "CommandLine.h"

#include "job/CheckTime.h"
#include "job/Messages.h"
#include "mapping/CompositorTurn.h"
#include "text/Translation.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <getopt.h>

namespace {

// "sway, labwc, ..., kwin", as the usage and its complaints list them.
const char *CompositorNames() {
    static char names[128];
    if (!names[0])
        for (const CompositorRow &row : CompositorTable)
            std::snprintf(names + std::strlen(names), sizeof names - std::strlen(names), "%s%s",
                          names[0] ? ", " : "", row.name);
    return names;
}

void PrintUsage(std::FILE *out) {
    std::fprintf(
        out,
        _("usage: %s [-d NAME|ID] [-o NAME] [-v] [-c | -w] PROGRAM\n"
          "       %s [-d NAME|ID] [-o NAME] [-v] [-c | -w] --reset\n"
          "       %s --udev [-d NAME|NODE] [-o NAME] [-C NAME] [-v] [-c] PROGRAM\n"
          "       %s --udev --remove [-d NAME|NODE] PROGRAM\n"
          "       %s [--udev] --check [-t SECONDS] PROGRAM\n"
          "       %s [--udev] --adopt [-d NAME|ID|NODE] [-o NAME] PROGRAM\n"
          "       %s --help\n"
          "Sets the touch panel's coordinate transformation matrix from the data file\n"
          "of PROGRAM (%s; zelcal for the whole map zelcal\n"
          "calibrates), mapping the panel onto its monitor;\n"
          "with --reset, only the mapping onto the monitor. A new calibration is kept\n"
          "only once a touch on the cross it shows confirms it (as root); else the\n"
          "previous one comes back.\n"
          "  -d, --device NAME|ID  the panel, when there is not exactly one; with --udev,\n"
          "                        its name or its kernel node, /dev/input/event21\n"
          "  -o, --output NAME     its monitor, when it is not the primary one\n"
          "  -c, --print-config    print the xorg.conf.d section instead of applying\n"
          "  -v, --verbose         say what was applied\n"
          "  -r, --reset           no calibration, only the mapping onto the monitor\n"
          "  -w, --watch           stay, and apply again whenever the monitors, the\n"
          "                        panel or the data file change\n"
          "  -u, --udev            for Wayland: write the calibration as a udev rule\n"
          "                        for the panel's kernel device, which libinput reads\n"
          "  -C, --compositor NAME with --udev: the compositor the rule is for, where it\n"
          "                        is not this session's (%s)\n"
          "  -R, --remove          with --udev: remove that rule, and the matrix with it\n"
          "  -k, --check           show the check again: a calibration not confirmed yet\n"
          "                        is kept or put back as the touches say; the one\n"
          "                        confirmed is tested in effect, changing nothing\n"
          "  -t, --check-time SECONDS  until the previous calibration comes back (15)\n"
          "  -A, --adopt           as root: take the data file as confirmed, without a\n"
          "                        check, and keep it: for a calibration measured\n"
          "                        elsewhere and put in place by an administrator\n"
          "  -h, --help            print this summary\n"),
        Me, Me, Me, Me, Me, Me, Me, ProgramNames(), CompositorNames());
}

// What was wrong with the command line, in one line, then how it goes.
[[noreturn]] __attribute__((format(printf, 1, 2))) void Misused(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    SayLine(format, arguments);
    va_end(arguments);
    PrintUsage(stderr);
    std::exit(Usage);
}

// Leading ':' to tell a missing value from an unknown option.
constexpr const char *OptionString = ":d:o:cvrwuC:Rkt:Ah";

// The option getopt stopped at, as the user wrote it: a long one without its
// "=value", or a short one alone even where it came in a cluster. Plain
// characters rather than std::string_view, whose bounds checks would bring
// the C++ runtime into an unoptimised build.
struct WrittenOption {
    int length;
    const char *text;
};

WrittenOption OptionWritten(char **argv, bool isLong) {
    if (!isLong) {
        static char shortOption[3] = {'-', 0, 0};
        shortOption[1] = static_cast<char>(optopt);
        return {2, shortOption};
    }
    const char *written = argv[optind - 1];
    return {static_cast<int>(std::strcspn(written, "=")), written};
}

} // namespace

ApplyOptions ParseOptions(int argc, char **argv, bool standardOutputOpen) {
    static const option longOptions[] = {{"device", required_argument, nullptr, 'd'},
                                         {"output", required_argument, nullptr, 'o'},
                                         {"print-config", no_argument, nullptr, 'c'},
                                         {"verbose", no_argument, nullptr, 'v'},
                                         {"reset", no_argument, nullptr, 'r'},
                                         {"watch", no_argument, nullptr, 'w'},
                                         {"udev", no_argument, nullptr, 'u'},
                                         {"compositor", required_argument, nullptr, 'C'},
                                         {"remove", no_argument, nullptr, 'R'},
                                         {"check", no_argument, nullptr, 'k'},
                                         {"check-time", required_argument, nullptr, 't'},
                                         {"adopt", no_argument, nullptr, 'A'},
                                         {"help", no_argument, nullptr, 'h'},
                                         {nullptr, 0, nullptr, 0}};
    ApplyOptions options;
    // Its own words for a wrong option, under its own name rather than the
    // path it was started by.
    opterr = 0;
    WrittenOption written;
    for (int c; (c = getopt_long(argc, argv, OptionString, longOptions, nullptr)) != -1;) {
        switch (c) {
        case 'd':
            options.device = optarg;
            break;
        case 'o':
            options.output = optarg;
            break;
        case 'c':
            options.printConfig = true;
            break;
        case 'v':
            options.verbose = true;
            break;
        case 'r':
            options.reset = true;
            break;
        case 'w':
            options.watch = true;
            break;
        case 'u':
            options.udev = true;
            break;
        case 'C': {
            Compositor named;
            if (!CompositorNamed(optarg, named))
                Misused(_("option '--compositor' needs one of %s, not '%s'"), CompositorNames(),
                        optarg);
            options.compositor = optarg;
            break;
        }
        case 'R':
            options.remove = true;
            break;
        case 'k':
            options.check = true;
            break;
        case 't': {
            if (!CheckSecondsOf(optarg, options.checkSeconds))
                Misused(
                    _("option '--check-time' needs a number of seconds from 3 to 600, not '%s'"),
                    optarg);
            break;
        }
        case 'A':
            options.adopt = true;
            break;
        case 'h':
            PrintUsage(stdout);
            FinishStandardOutput(standardOutputOpen);
            std::exit(Applied);
        case ':':
            written = OptionWritten(argv, std::strncmp(argv[optind - 1], "--", 2) == 0);
            Misused(_("option '%.*s' needs a value"), written.length, written.text);
        default:
            // A known option seen here was a long one given a value; it is
            // named in full, whatever abbreviation was used.
            if (optopt && optopt != ':' && std::strchr(OptionString + 1, optopt)) {
                const option *known = longOptions;
                while (known->val != optopt)
                    ++known;
                Misused(_("option '--%s' takes no value"), known->name);
            }
            written = OptionWritten(argv, optopt == 0);
            Misused(_("unrecognized option '%.*s'"), written.length, written.text);
        }
    }
    // An empty name is no device and no monitor: a watcher would wait for it
    // for ever.
    if (options.device && !*options.device)
        Misused(_("option '--device' needs a name or an id, not an empty one"));
    if (options.output && !*options.output)
        Misused(_("option '--output' needs a name, not an empty one"));
    // A configuration is printed once; a watcher prints only what it did.
    if (options.watch && options.printConfig)
        Misused(_("--watch and --print-config do not go together"));
    // A rule is read when the panel is added: nothing to keep up, and the
    // mapping alone is no rule's to give.
    if (options.udev && options.watch)
        Misused(_("--udev and --watch do not go together"));
    if (options.udev && options.reset)
        Misused(_("--udev and --reset do not go together"));
    // Only a rule's matrix depends on whether the compositor turns the touch.
    if (options.compositor && !options.udev)
        Misused(_("--compositor goes with --udev only"));
    // Only a rule is removed; a matrix set on X goes with --reset.
    if (options.remove && !options.udev)
        Misused(_("--remove goes with --udev only"));
    if (options.remove && (options.printConfig || options.output))
        Misused(_("--remove takes neither --print-config nor --output"));
    // A calibration taken as it is is applied once, and shows no check.
    if (options.adopt &&
        (options.watch || options.printConfig || options.reset || options.remove || options.check))
        Misused(_("--adopt goes with none of --watch, --print-config, --reset, --remove and "
                  "--check"));
    // A check is of a calibration applied once, as it is.
    if (options.check && (options.watch || options.printConfig || options.reset || options.remove))
        Misused(_("--check goes with none of --watch, --print-config, --reset and --remove"));
    const char *const *left = argv + optind;
    if (options.reset) {
        if (*left)
            Misused(_("--reset takes no calibration program, yet '%s' was given"), *left);
        return options;
    }
    if (!*left)
        Misused(_("no calibration program named: give %s"), CalibrationNames());
    if (left[1])
        Misused(_("one calibration program only, yet '%s' was given too"), left[1]);
    options.profile = CalibrationNamed(*left);
    if (!options.profile)
        Misused(_("no calibration program '%s' (%s)"), *left, CalibrationNames());
    return options;
}
