#include "Watch.h"

#include "DataFileWatch.h"
#include "SessionWait.h"
#include "apply/Application.h"
#include "apply/XErrorCatch.h"
#include "apply/XorgConfigText.h"
#include "confirm/WatchedCalibration.h"
#include "input/DeviceChoice.h"
#include "job/ApplyProblem.h"
#include "job/CalibrationSource.h"
#include "job/Messages.h"
#include "layout/LayoutChanges.h"
#include "state/CheckLock.h"
#include "text/PrintableText.h"
#include "text/Translation.h"

#include <X11/extensions/XInput2.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <poll.h>
#include <unistd.h>

namespace {

// What can move the matrix, as a set of bits.
enum Change : unsigned {
    StartedUp = 1,
    LayoutMoved = 2,
    PanelCame = 4,
    DataFileMoved = 8,
    CheckMoved = 16,     // a check began or ended
    ConfirmedMoved = 32, // another calibration was confirmed
};

// How long a burst of events may pause and still be one burst: one xrandr
// call sends several events over a few milliseconds.
constexpr int QuietMs = 8;

// Devices that appeared, were enabled or were attached again since the last
// application; the panel may be among them. Where more came than are kept,
// the panel is taken to be among them.
struct Arrivals {
    int ids[64];
    int count;
    bool more;
};

struct Watched {
    Display *d;
    const ApplyOptions &options;
    DataFileWatch file;
    // The records a check of each kind of calibration keeps while it runs:
    // a check of another kind for the panel has it too.
    DataFileWatch checks[std::size(CalibrationKinds)];
    DataFileWatch confirmed; // the record of the calibration confirmed
    int xinput;              // XInput's request code, which its events carry
    RandR randr;
    Arrivals arrivals;
    // While a check runs: readable once the process its record names has
    // ended, which may be without a word to the record (killed outright,
    // its guard too).
    int checkEnd;
};

bool Readable(int fd) {
    pollfd ready{fd, POLLIN, 0};
    return poll(&ready, 1, 0) > 0;
}

void SelectPanelChanges(Display *d) {
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_HierarchyChanged);
    XIEventMask mask{XIAllDevices, sizeof bits, bits};
    XISelectEvents(d, RootWindow(d, 0), &mask, 1);
}

// The devices a hierarchy event tells of as come: added, enabled, or
// attached to a master again.
void NoteArrivals(Watched &w, XEvent &event) {
    XGenericEventCookie *cookie = &event.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != w.xinput ||
        cookie->evtype != XI_HierarchyChanged || !XGetEventData(w.d, cookie))
        return;
    auto *hierarchy = static_cast<XIHierarchyEvent *>(cookie->data);
    for (int i = 0; i < hierarchy->num_info; ++i) {
        const XIHierarchyInfo &info = hierarchy->info[i];
        if (!(info.flags & (XISlaveAdded | XIDeviceEnabled | XISlaveAttached)))
            continue;
        if (w.arrivals.count < int(sizeof w.arrivals.ids / sizeof w.arrivals.ids[0]))
            w.arrivals.ids[w.arrivals.count++] = info.deviceid;
        else
            w.arrivals.more = true;
    }
    XFreeEventData(w.d, cookie);
}

// Takes every event that has come, and waits up to `timeoutMs` (-1: for
// ever) for more; returns the changes they tell of. A signal ends the
// watcher here.
unsigned TakeChanges(Watched &w, int timeoutMs) {
    unsigned changes = 0;
    int arrivalsBefore = w.arrivals.count;
    bool moreBefore = w.arrivals.more;
    for (bool waited = false;; waited = true) {
        while (XPending(w.d)) {
            XEvent event;
            XNextEvent(w.d, &event);
            if (IsLayoutChange(w.randr, event, RootWindow(w.d, 0), nullptr, 0))
                changes |= LayoutMoved;
            else
                NoteArrivals(w, event);
        }
        if (w.file.fd >= 0 && DataFileChanged(w.file))
            changes |= DataFileMoved;
        for (DataFileWatch &check : w.checks)
            if (check.fd >= 0 && DataFileChanged(check))
                changes |= CheckMoved;
        if (w.confirmed.fd >= 0 && DataFileChanged(w.confirmed))
            changes |= ConfirmedMoved;
        if (w.checkEnd >= 0 && Readable(w.checkEnd)) {
            close(w.checkEnd);
            w.checkEnd = -1;
            changes |= CheckMoved;
        }
        if (w.arrivals.count > arrivalsBefore || w.arrivals.more != moreBefore)
            changes |= PanelCame;
        if (changes || waited)
            return changes;
        pollfd fds[4 + std::size(CalibrationKinds)] = {{ConnectionNumber(w.d), POLLIN, 0}};
        int count = 1;
        for (const DataFileWatch *watch : {&w.file, &w.confirmed})
            if (watch->fd >= 0)
                fds[count++] = {watch->fd, POLLIN, 0};
        for (const DataFileWatch &check : w.checks)
            if (check.fd >= 0)
                fds[count++] = {check.fd, POLLIN, 0};
        if (w.checkEnd >= 0)
            fds[count++] = {w.checkEnd, POLLIN, 0};
        int polled = WaitForChanges(fds, count, timeoutMs);
        if (polled < 0 && errno == EINTR)
            continue;
        // The connection hung up: Xlib's next read says so, through the
        // handler that ends the watcher.
    }
}

// The changes that call for an application. Devices that came call for one
// only where the panel is among them: another device's coming is no reason
// to undo what another program made of the panel's matrix.
bool PanelAmong(Watched &w) {
    if (w.arrivals.more)
        return true;
    const DeviceList &list = InputDevicesNow(w.d, w.options);
    const int count = list.count;
    const InputDevice *devices = list.devices;
    DeviceChoice choice = ChooseDevice(devices, count, w.options.device);
    for (int i = 0; i < w.arrivals.count; ++i)
        for (int k = 0; k < count; ++k)
            if (devices[k].id == w.arrivals.ids[i] &&
                (choice.index >= 0 ? k == choice.index : devices[k].state != InputDevice::NoPanel))
                return true;
    return false;
}

// "the layout changed and the data file changed"
void SayWhy(unsigned changes, char *text, std::size_t size) {
    const struct {
        unsigned change;
        const char *said;
    } reasons[] = {{StartedUp, gettext_noop("at start")},
                   {LayoutMoved, gettext_noop("the layout changed")},
                   {PanelCame, gettext_noop("the panel came")},
                   {DataFileMoved, gettext_noop("the data file changed")},
                   {CheckMoved, gettext_noop("a check began or ended")},
                   {ConfirmedMoved, gettext_noop("the calibration confirmed changed")}};
    std::size_t used = 0;
    text[0] = '\0';
    for (const auto &reason : reasons)
        if ((changes & reason.change) && used < size)
            used += std::snprintf(text + used, size - used, "%s%s", used ? _(" and ") : "",
                                  _(reason.said));
}

} // namespace

void Watch(Display *d, const ApplyOptions &options) {
    EndOnSessionSignals();
    Watched w{d, options, {}, {}, {}, 0, {}, {{}, 0, false}, -1};
    int event, error;
    XQueryExtension(d, "XInputExtension", &w.xinput, &event, &error);
    w.randr.present =
        XQueryExtension(d, "RANDR", &w.randr.opcode, &w.randr.eventBase, &error) == True;
    if (!options.reset) {
        const PathBuffer path = DataFilePathOf(*options.profile);
        if (!StartDataFileWatch(w.file, path.text))
            Say(_("cannot watch %s: %s; its changes take effect at the next other change"),
                path.text, std::strerror(errno));
        // A check has the panel while it runs, whatever its kind of
        // calibration: applied again once it ends.
        for (std::size_t i = 0; i < std::size(CalibrationKinds); ++i)
            StartDataFileWatch(w.checks[i], PendingRecordPathOf(*CalibrationKinds[i]).text);
        // Confirmed without a data file's change: adopted as it is.
        StartDataFileWatch(w.confirmed, ConfirmedRecordPathOf(*options.profile).text);
    }
    // Heard of from now on, before the first application: nothing falls
    // between it and the watching.
    WatchLayoutChanges(d, w.randr, 0);
    SelectPanelChanges(d);

    char lastProblem[sizeof(ApplyProblem::text)] = "";
    char lastNote[sizeof(ApplyProblem::text)] = "";
    unsigned changes = StartedUp;
    for (;;) {
        // The rest of the burst, until it pauses.
        for (unsigned more; (more = TakeChanges(w, QuietMs)) != 0;)
            changes |= more;
        if (changes == PanelCame && !PanelAmong(w))
            changes = 0;
        w.arrivals.count = 0;
        w.arrivals.more = false;
        if (changes) {
            Calibration calibration;
            Application done;
            ApplyProblem problem;
            char why[128];
            SayWhy(changes, why, sizeof why);
            char note[sizeof lastNote];
            ForgetXErrors();
            const WatchedChoice choice =
                CalibrationToWatch(d, options, calibration, problem, note, sizeof note);
            // Said once for each state, as problems are.
            if (std::strcmp(note, lastNote) != 0) {
                if (note[0])
                    Say("%s", note);
                std::snprintf(lastNote, sizeof lastNote, "%s", note);
            }
            if (w.checkEnd >= 0)
                close(w.checkEnd);
            const PanelProfile *running = RunningCheck();
            w.checkEnd =
                choice == WatchedChoice::Wait && running ? CheckEndFd(running->programName) : -1;
            if (choice == WatchedChoice::Wait) {
                if (options.verbose)
                    std::printf(_("%s: %s: a check runs; waiting for its end\n"), Me, why);
                std::fflush(stdout);
            } else if (choice == WatchedChoice::SetBack) {
                lastProblem[0] = '\0';
                if (options.verbose)
                    std::printf(_("%s: %s: the panel's matrix before the check set again\n"), Me,
                                why);
                std::fflush(stdout);
            } else if (choice == WatchedChoice::Apply &&
                       ApplyToPanel(d, options, calibration, nullptr, done, problem)) {
                lastProblem[0] = '\0';
                if (options.verbose) {
                    char numbers[MatrixTextSize];
                    FormatMatrix(done.matrix, numbers);
                    std::printf(_("%s: %s: %s matrix %s on '%s' (id %d), %s, from %s\n"), Me, why,
                                done.changed ? _("set") : _("kept"), numbers,
                                PrintableText(done.panel.name).text, done.panel.id, done.layout,
                                calibration.source);
                    std::fflush(stdout);
                }
            } else if (problem.lasting) {
                Fail("%s", problem.text);
            } else if (std::strcmp(problem.text, lastProblem) != 0) {
                // Once for each state, not for each event.
                Say("%s; waiting", problem.text);
                std::snprintf(lastProblem, sizeof lastProblem, "%s", problem.text);
            }
        }
        changes = TakeChanges(w, -1);
    }
}
