// Makes a calibration data file take effect on the X server: sets the
// touch panel's coordinate transformation matrix so that raw readings land
// where the calibration programs assume they do.

#include "CalibrationMatrix.h"
#include "DeviceChoice.h"
#include "InputDevices.h"
#include "TransformationProperty.h"
#include "XorgConfigText.h"
#include "calib/DataFileRead.h"
#include "profile/PanelProfile.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <getopt.h>

#ifndef ZELCAL_SYSCONFDIR
#error "ZELCAL_SYSCONFDIR must name the directory of the data files"
#endif

namespace {

constexpr const char *Me = "zelcal-apply";

enum ApplyStatus { Applied = 0, Failed = 1, Usage = 2 };

// "zelcalpu or zelcals", from the table of profiles.
void PrintProgramNames(std::FILE *out) {
    const int count = sizeof PanelProfiles / sizeof PanelProfiles[0];
    for (int i = 0; i < count; ++i)
        std::fprintf(out, "%s%s",
                     i == 0           ? ""
                     : i == count - 1 ? " or "
                                      : ", ",
                     PanelProfiles[i]->programName);
}

void PrintUsage(std::FILE *out) {
    std::fprintf(out,
                 "usage: %s [--device NAME|ID] [--print-config] [--verbose] PROGRAM\n"
                 "       %s [--device NAME|ID] [--print-config] [--verbose] --reset\n"
                 "Sets the touch panel's coordinate transformation matrix from the data file of\n"
                 "PROGRAM (",
                 Me, Me);
    PrintProgramNames(out);
    std::fprintf(out, "), or to the identity with --reset.\n"
                      "  -d, --device NAME|ID  the panel, when there is not exactly one\n"
                      "  -c, --print-config    print the xorg.conf.d section instead of applying\n"
                      "  -v, --verbose         say what was applied\n"
                      "  -r, --reset           no calibration: the driver's own mapping\n");
}

// One line on standard error, and the device left as it was.
[[noreturn]] __attribute__((format(printf, 1, 2))) void Fail(const char *format, ...) {
    std::fprintf(stderr, "%s: ", Me);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
    std::exit(Failed);
}

struct Options {
    const char *device = nullptr;
    bool printConfig = false;
    bool verbose = false;
    bool reset = false;
    const PanelProfile *profile = nullptr;
};

Options ParseOptions(int argc, char **argv) {
    static const option longOptions[] = {
        {"device", required_argument, nullptr, 'd'}, {"print-config", no_argument, nullptr, 'c'},
        {"verbose", no_argument, nullptr, 'v'},      {"reset", no_argument, nullptr, 'r'},
        {"help", no_argument, nullptr, 'h'},         {nullptr, 0, nullptr, 0}};
    Options options;
    // Its own words for a wrong option, under its own name rather than the
    // path it was started by.
    opterr = 0;
    for (int c; (c = getopt_long(argc, argv, ":d:cvrh", longOptions, nullptr)) != -1;) {
        switch (c) {
        case 'd':
            options.device = optarg;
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
            std::exit(Applied);
        case ':':
            std::fprintf(stderr, "%s: option '%s' needs a value\n", Me, argv[optind - 1]);
            PrintUsage(stderr);
            std::exit(Usage);
        default:
            std::fprintf(stderr, "%s: unrecognized option '%s'\n", Me, argv[optind - 1]);
            PrintUsage(stderr);
            std::exit(Usage);
        }
    }
    int left = argc - optind;
    if (left != (options.reset ? 0 : 1)) {
        PrintUsage(stderr);
        std::exit(Usage);
    }
    if (!options.reset) {
        options.profile = ProfileNamed(argv[optind]);
        if (!options.profile) {
            std::fprintf(stderr, "%s: no calibration program '%s' (", Me, argv[optind]);
            PrintProgramNames(stderr);
            std::fprintf(stderr, ")\n");
            std::exit(Usage);
        }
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
    auto matrix = MatrixForCalibration(profile, read.calibData ? &range : nullptr);
    if (!matrix)
        Fail("%s: calibration range is empty, device left as it was", path.text);
    return *matrix;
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
    switch (choice.kind) {
    case DeviceChoice::Chosen:
        return devices[choice.index];
    case DeviceChoice::NoneFound:
        Fail("no touch panel: no enabled absolute pointer device other than XTEST");
    case DeviceChoice::Several:
        Fail("several devices could be meant, choose one with --device: %s", candidates);
    case DeviceChoice::NoSuchDevice:
        Fail("no input device '%s'; absolute pointers: %s", wanted, candidates);
    case DeviceChoice::NotAbsolutePointer:
        Fail("'%s' is not an absolute pointer device; absolute pointers: %s", wanted, candidates);
    }
    std::abort();
}

} // namespace

int main(int argc, char **argv) {
    Options options = ParseOptions(argc, argv);

    char source[2 * PATH_MAX];
    TransformationMatrix matrix = IdentityMatrix();
    std::snprintf(source, sizeof source, "--reset (no calibration)");
    if (!options.reset)
        matrix = MatrixFromDataFile(*options.profile, source, sizeof source);

    Display *d = XOpenDisplay(nullptr);
    if (!d)
        Fail("cannot open display");
    if (!HasXInput2(d))
        Fail("the X server has no XInput 2");
    const InputDevice &panel = ChoosePanel(d, options.device);

    if (options.printConfig) {
        if (!WriteXorgConfig(stdout, panel.name, source, matrix))
            Fail("the name of '%s' cannot stand in a configuration file", panel.name);
        return Applied;
    }
    if (!HasTransformationMatrix(d, panel.id))
        Fail("'%s' has no Coordinate Transformation Matrix property", panel.name);
    SetTransformationMatrix(d, panel.id, matrix);
    if (options.verbose) {
        char numbers[MatrixTextSize];
        FormatMatrix(matrix, numbers);
        std::printf("%s: '%s' (id %d): %s from %s\n", Me, panel.name, panel.id, numbers, source);
    }
    return Applied;
}
