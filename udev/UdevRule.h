#pragma once

#include "KernelPanels.h"
#include "job/ApplyOptions.h"
#include "job/ApplyProblem.h"
#include "job/CalibrationSource.h"
#include "job/MonitorLayout.h"
#include "layout/ScreenArea.h"
#include "mapping/CompositorTurn.h"
#include "mapping/LibinputMatrixText.h"

#include <cstddef>

// The calibration of a program's data file as the udev rule a Wayland
// compositor's libinput reads, for the panel's kernel device; with the turn
// of the panel's monitor (Xwayland's, in a Wayland session) where the
// compositor does not turn the touch itself, else in the panel's own frame
// (see RuleMatrix). Made without a display, from the monitor as numbers.

// The rule made, not yet written anywhere.
struct UdevPlan {
    KernelPanels list;
    const KernelPanel *panel;
    char *rule; // its text, `length` bytes
    std::size_t length;
    char matrix[LibinputMatrixSize]; // as libinput will have it
    char layout[1024];               // which monitor, as the rule's comment says
    ScreenArea area;                 // where it is on Xwayland's screen
    // The monitor to record for the calibration programs on Xwayland, where
    // it is the user's choice (see MonitorToRecord).
    bool record;
    char monitor[256];
    unsigned long monitorRecord; // the X atom of the record
};

// The panel among the kernel's devices, listed in `list` (see
// ChooseKernelPanel; the caller frees it, whatever the outcome); nullptr,
// with `problem` naming the candidates, where they cannot be listed or
// there is not exactly one a rule can tell. `byPort`: the rule matches
// where it is plugged in too.
const KernelPanel *ChosenKernelPanel(KernelPanels &list, const char *wanted, bool &byPort,
                                     ApplyProblem &problem);

// Makes the rule for `calibration` on `monitor` (described by `layout`)
// under `compositor`, for the panel among the kernel's devices that
// --device names; false, with `problem`, where anything stands in the way
// (no panel, a name that cannot stand in a rule).
bool PlanUdevRuleFor(const ApplyOptions &options, const Calibration &calibration,
                     const MappedMonitor &monitor, Compositor compositor, const char *layout,
                     UdevPlan &plan, ApplyProblem &problem);
// The same for `panel`, a device of the kernel's the caller keeps, which
// the rule matches where it is plugged in too with `byPort`.
bool PlanRuleForPanel(const KernelPanel &panel, bool byPort, const Calibration &calibration,
                      const MappedMonitor &monitor, Compositor compositor, const char *layout,
                      UdevPlan &plan, ApplyProblem &problem);
void FreeUdevPlan(UdevPlan &plan);

// Where the program's rule is kept for good (/etc/udev/rules.d), and where
// it lives until a touch confirms it (/run/udev/rules.d, which udev reads
// first and a reboot forgets).
PathBuffer RulePathOf(const PanelProfile &profile);
PathBuffer RunRulePathOf(const PanelProfile &profile);
// Where an earlier version kept it, sorted before the other program's kept
// rule: removed wherever the one in /run is.
PathBuffer FormerRunRulePathOf(const PanelProfile &profile);

// Writes the rule to `path`, replacing what was there whole, and makes its
// folder (0755) where it is not there; 0 or an errno.
int InstallUdevRule(const UdevPlan &plan, const char *path);
