/*
 * Tells whether the panel the options ask for can be found, and what axis range its kernel node
 * reports. With options.udev both answers come from udev's list and the display is not used;
 * otherwise they come from the X server's input devices. FindPanel hands the reason for a failure
 * to its caller, while ReadPanelRange drops it and returns false.
 */
#include "PanelFinding.h"

#include "apply/Application.h"
#include "apply/DeviceProperty.h"
#include "job/PanelChoice.h"
#include "udev/UdevApplication.h"

#include <cstdio>

namespace {

// The caller owns the list and frees it on failure too, once it is done with the panel returned.
const KernelPanel *KernelPanelOf(const ApplyOptions &options, KernelPanels &list,
                                 ApplyProblem &problem) {
    if (!ListKernelPanels(list)) {
        Refuse(problem, "cannot ask udev for the input devices");
        return nullptr;
    }
    bool byPort = false;
    return ChosenKernelPanel(list, options.device, byPort, problem);
}

} // namespace

bool FindPanel(Display *d, const ApplyOptions &options, ApplyProblem &problem) {
    if (options.udev) {
        KernelPanels list{};
        const bool found = KernelPanelOf(options, list, problem) != nullptr;
        FreeKernelPanels(list);
        return found;
    }
    return ChoosePanel(InputDevicesNow(d, options), options.device, problem) != nullptr;
}

bool ReadPanelRange(Display *d, const ApplyOptions &options, KernelAxisRange &range) {
    ApplyProblem problem;
    char node[256];
    if (options.udev) {
        KernelPanels list{};
        const KernelPanel *panel = KernelPanelOf(options, list, problem);
        if (panel)
            std::snprintf(node, sizeof node, "%s", panel->node);
        // The node was copied out before this; afterwards panel is only compared with null, not
        // read through.
        FreeKernelPanels(list);
        if (!panel)
            return false;
    } else {
        const InputDevice *panel =
            ChoosePanel(InputDevicesNow(d, options), options.device, problem);
        if (!panel || !StringProperty(d, panel->id, "Device Node", node, sizeof node))
            return false;
    }
    return ReadKernelAxisRange(node, range) == 0;
}
