// Makes a calibration data file take effect on the X server: sets the
// touch panel's coordinate transformation matrix so that raw readings land
// where the calibration programs assume they do.

#include "CalibrationMatrix.h"
#include "DeviceChoice.h"
#include "InputDevices.h"
#include "MonitorLayout.h"
#include "PrintableText.h"
#include "TransformationProperty.h"
#include "XorgConfigText.h"
#include "calib/DataFileRead.h"
#include "profile/PanelProfile.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#ifndef ZELCAL_SYSCONFDIR
#error "ZELCAL_SYSCONFDIR must name the directory of the data files"
#endif

namespace {

constexpr const char *Me = "zelcal-apply";

enum ApplyStatus { Applied = 0, Failed = 1, Usage = 2 };

// "zelcalpu or zelcals", from the table of profiles.
const char *ProgramNames() {
    static char names[256];
    const int count = sizeof PanelProfiles / sizeof PanelProfiles[0];
    std::size_t used = 0;
    for (int i = 0; i < count && used < sizeof names; ++i)
        used += std::snprintf(names + used, sizeof names - used, "%s%s",
                              i == 0           ? ""
                              : i == count - 1 ? " or "
                                               : ", ",
                              PanelProfiles[i]->programName);
    return names;
}

void PrintUsage(std::FILE *out) {
    std::fprintf(out,
                 "usage: %s [-d NAME|ID] [-o NAME] [-c] [-v] PROGRAM\n"
                 "       %s [-d NAME|ID] [-o NAME] [-c] [-v] --reset\n"
                 "       %s --help\n"
                 "Sets the touch panel's coordinate transformation matrix from the data file\n"
                 "of PROGRAM (%s), mapping the panel onto its monitor;\n"
                 "with --reset, only the mapping onto the monitor.\n"
                 "  -d, --device NAME|ID  the panel, when there is not exactly one\n"
                 "  -o, --output NAME     its monitor, when it is not the primary one\n"
                 "  -c, --print-config    print the xorg.conf.d section instead of applying\n"
                 "  -v, --verbose         say what was applied\n"
                 "  -r, --reset           no calibration, only the mapping onto the monitor\n"
                 "  -h, --help            print this summary\n",
                 Me, Me, Me, ProgramNames());
}

// One line on standard error, under the program's name.
void SayLine(const char *format, va_list arguments) {
    std::fprintf(stderr, "%s: ", Me);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
}

// One line, and the device left as it was.
[[noreturn]] __attribute__((format(printf, 1, 2))) void Fail(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    SayLine(format, arguments);
    va_end(arguments);
    std::exit(Failed);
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

// The standard output must have taken everything: a configuration cut short
// by a full disk would lose the calibration at the next restart.
void FinishStandardOutput(bool open) {
    int error = open ? 0 : EBADF;
    if (!error && (std::fflush(stdout) != 0 || std::ferror(stdout)))
        error = errno ? errno : EIO;
    if (std::fclose(stdout) != 0 && !error)
        error = errno;
    if (error)
        Fail("cannot write to standard output: %s", std::strerror(error));
}

struct Options {
    const char *device = nullptr;
    const char *output = nullptr;
    bool printConfig = false;
    bool verbose = false;
    bool reset = false;
    const PanelProfile *profile = nullptr;
};

// Leading ':' to tell a missing value from an unknown option.
constexpr const char *OptionString = ":d:o:cvrh";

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

Options ParseOptions(int argc, char **argv, bool standardOutputOpen) {
    static const option longOptions[] = {{"device", required_argument, nullptr, 'd'},
                                         {"output", required_argument, nullptr, 'o'},
                                         {"print-config", no_argument, nullptr, 'c'},
                                         {"verbose", no_argument, nullptr, 'v'},
                                         {"reset", no_argument, nullptr, 'r'},
                                         {"help", no_argument, nullptr, 'h'},
                                         {nullptr, 0, nullptr, 0}};
    Options options;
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
        case 'h':
            PrintUsage(stdout);
            FinishStandardOutput(standardOutputOpen);
            std::exit(Applied);
        case ':':
            written = OptionWritten(argv, std::strncmp(argv[optind - 1], "--", 2) == 0);
            Misused("option '%.*s' needs a value", written.length, written.text);
        default:
            // A known option seen here was a long one given a value; it is
            // named in full, whatever abbreviation was used.
            if (optopt && optopt != ':' && std::strchr(OptionString + 1, optopt)) {
                const option *known = longOptions;
                while (known->val != optopt)
                    ++known;
                Misused("option '--%s' takes no value", known->name);
            }
            written = OptionWritten(argv, optopt == 0);
            Misused("unrecognized option '%.*s'", written.length, written.text);
        }
    }
    const char *const *left = argv + optind;
    if (options.reset) {
        if (*left)
            Misused("--reset takes no calibration program, yet '%s' was given", *left);
        return options;
    }
    if (!*left)
        Misused("no calibration program named: give %s", ProgramNames());
    if (left[1])
        Misused("one calibration program only, yet '%s' was given too", left[1]);
    options.profile = ProfileNamed(*left);
    if (!options.profile) {
        std::fprintf(stderr, "%s: no calibration program '%s' (%s)\n", Me, *left, ProgramNames());
        std::exit(Usage);
    }
    return options;
}

// The matrix for the program's data file, whatever its flag; `source` says
// in a few words where it came from.
TransformationMatrix MatrixFromDataFile(const PanelProfile &profile, char *source,
                                        std::size_t size) {
    PathBuffer path;
    std::snprintf(path.text, sizeof path.text, "%s/%s", ZELCAL_SYSCONFDIR, profile.dataFileName);
    PathBuffer target;
    DataFileRead read = ReadDataFileBehindLinks(path.text, target);
    // A file that is there but unreadable is no reason to fall back on the
    // uncalibrated mapping: that would undo a calibration without a word.
    if (read.error)
        Fail("cannot read %s: %s", path.text, DataFileErrorText(read.error));

    CalibrationRange range{};
    if (read.calibData) {
        const CalibData &data = *read.calibData;
        range = RangeOf(data);
        std::snprintf(source, size, "%s (%d %d %d %d %d)", path.text, data[0], data[1], data[2],
                      data[3], data[4]);
    } else {
        std::snprintf(source, size, "no calibration in %s", path.text);
    }
    // The rule the calibration programs write by: a range this narrow would
    // send every touch to an edge and leave the pointer unusable.
    auto matrix = MatrixForCalibration(profile, read.calibData ? &range : nullptr);
    if (!matrix || (read.calibData && RangeTooNarrow(profile, range)))
        Fail("%s: calibration range is empty, device left as it was", path.text);
    return *matrix;
}

// Errors of its own requests (a device unplugged between the choice and the
// change, say) and a lost connection, each in one line rather than Xlib's
// report of several.
int ReportXError(Display *d, XErrorEvent *error) {
    char text[256];
    XGetErrorText(d, error->error_code, text, sizeof text);
    Fail("the X server refused request %d.%d: %s", error->request_code, error->minor_code, text);
}

int ReportLostConnection(Display *) {
    Fail("lost the connection to the X server");
}

bool HasXInput2(Display *d) {
    int opcode, event, error;
    int major = 2, minor = 0;
    return XQueryExtension(d, "XInputExtension", &opcode, &event, &error) &&
           XIQueryVersion(d, &major, &minor) == Success;
}

// Far more than a server has (it allows 40).
constexpr int MaxDevices = 256;

const InputDevice &ChoosePanel(Display *d, const char *wanted) {
    static InputDevice devices[MaxDevices];
    int count = ListInputDevices(d, devices, MaxDevices);
    DeviceChoice choice = ChooseDevice(devices, count, wanted);
    char candidates[4096];
    ListCandidates(devices, count, wanted, candidates, sizeof candidates);
    const InputDevice *chosen = choice.index >= 0 ? &devices[choice.index] : nullptr;
    const Printable name = PrintableText(chosen ? chosen->name : "");
    switch (choice.kind) {
    case DeviceChoice::Chosen:
        return *chosen;
    case DeviceChoice::NoneFound:
        Fail("no touch panel: no enabled absolute pointer device other than XTEST");
    case DeviceChoice::Several:
        Fail("several devices could be meant, choose one with --device: %s", candidates);
    case DeviceChoice::NoSuchDevice:
        Fail("no input device '%s'; absolute pointers: %s", PrintableText(wanted).text, candidates);
    case DeviceChoice::NotAPanel:
        Fail("'%s' is not an absolute pointer device; absolute pointers: %s", name.text,
             candidates);
    case DeviceChoice::Disabled:
        Fail("'%s' (id %d) is disabled; enable it with: xinput enable %d", name.text, chosen->id,
             chosen->id);
    case DeviceChoice::Floating:
        Fail("'%s' (id %d) is floating, attached to no master pointer; attach it with: "
             "xinput reattach %d 'Virtual core pointer'",
             name.text, chosen->id, chosen->id);
    case DeviceChoice::IdAndName:
        Fail("'%s' is the id of '%s' and the name of '%s' (id %d); give the id of the one meant",
             PrintableText(wanted).text, name.text, PrintableText(devices[choice.other].name).text,
             devices[choice.other].id);
    }
    std::abort();
}

// The monitor the panel is mapped onto: the calibration programs' area, or
// the one asked for. `layout` says which, for --verbose and the
// configuration's comment.
MappedMonitor MonitorOfPanel(Display *d, const char *wanted, char *layout, std::size_t size) {
    MappedMonitor monitor;
    char monitors[4096];
    switch (FindMonitor(d, wanted, monitor, monitors, sizeof monitors)) {
    case MonitorFound::Found:
        break;
    case MonitorFound::NoSuchName:
        Fail("no monitor or output '%s'; monitors: %s", PrintableText(wanted).text, monitors);
    case MonitorFound::Inactive:
        Fail("output '%s' is not active; monitors: %s", PrintableText(wanted).text, monitors);
    case MonitorFound::NoRandR:
        Fail("--output needs RandR 1.5, which the X server lacks");
    }
    char orientation[64];
    OrientationName(monitor.rotation, orientation, sizeof orientation);
    const ScreenArea &a = monitor.area;
    if (!monitor.name[0])
        std::snprintf(layout, size, "the whole %dx%d screen, rotation %s", a.width, a.height,
                      orientation);
    else if (!wanted && monitor.monitors < 2)
        std::snprintf(layout, size, "monitor %.200s, the whole %dx%d screen, rotation %s",
                      PrintableText(monitor.name).text, a.width, a.height, orientation);
    else
        std::snprintf(layout, size, "monitor %.200s, %dx%d%+d%+d of a %dx%d screen, rotation %s",
                      PrintableText(monitor.name).text, a.width, a.height, a.x, a.y,
                      monitor.screenWidth, monitor.screenHeight, orientation);
    return monitor;
}

} // namespace

int main(int argc, char **argv) {
    // A closed standard output or error would be taken by the display
    // connection, and text meant for the terminal would go to the server.
    bool standardOutputOpen = fcntl(STDOUT_FILENO, F_GETFD) != -1;
    for (int fd = 0; fd <= STDERR_FILENO; ++fd)
        if (fcntl(fd, F_GETFD) == -1)
            open("/dev/null", O_RDWR);
    Options options = ParseOptions(argc, argv, standardOutputOpen);

    char source[2 * PATH_MAX];
    TransformationMatrix calibration = IdentityMatrix();
    std::snprintf(source, sizeof source, "--reset (no calibration)");
    if (!options.reset)
        calibration = MatrixFromDataFile(*options.profile, source, sizeof source);

    Display *d = XOpenDisplay(nullptr);
    if (!d)
        Fail("cannot open display");
    XSetErrorHandler(ReportXError);
    XSetIOErrorHandler(ReportLostConnection);
    if (!HasXInput2(d))
        Fail("the X server has no XInput 2");
    const InputDevice &panel = ChoosePanel(d, options.device);

    // One matrix for it all: placed on the monitor, calibrated, turned.
    char layout[1024];
    MappedMonitor monitor = MonitorOfPanel(d, options.output, layout, sizeof layout);
    const ScreenArea &a = monitor.area;
    TransformationMatrix matrix = ComposedMatrix(
        PlacementMatrix(a.x, a.y, a.width, a.height, monitor.screenWidth, monitor.screenHeight),
        calibration, OrientationMatrix(monitor.rotation));

    if (options.printConfig) {
        if (!WriteXorgConfig(stdout, panel.name, source, layout, matrix))
            Fail("the name of '%s' cannot stand in a configuration file",
                 PrintableText(panel.name).text);
        FinishStandardOutput(standardOutputOpen);
        return Applied;
    }
    if (!HasTransformationMatrix(d, panel.id))
        Fail("'%s' has no Coordinate Transformation Matrix property",
             PrintableText(panel.name).text);
    SetTransformationMatrix(d, panel.id, matrix);
    if (options.verbose) {
        char numbers[MatrixTextSize];
        FormatMatrix(matrix, numbers);
        std::printf("%s: device '%s' (id %d), raw x %g to %g, y %g to %g\n", Me,
                    PrintableText(panel.name).text, panel.id, panel.minX, panel.maxX, panel.minY,
                    panel.maxY);
        std::printf("%s: area: %s\n", Me, layout);
        std::printf("%s: matrix %s from %s\n", Me, numbers, source);
    }
    return Applied;
}
