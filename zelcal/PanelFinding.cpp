/*
 * Settles which single panel the run is about and copies what later steps need into a
 * PanelIdentity. With `options.udev` only its node and name are filled, from the kernel's list;
 * otherwise the X server also gives its id and matrices.
 */
#include "PanelFinding.h"

#include "apply/Application.h"
#include "apply/DeviceProperty.h"
#include "job/PanelChoice.h"
#include "udev/UdevRule.h"

#include <cstdio>
#include <cstring>

bool FindPanel(Display *d, const ApplyOptions &options, PanelIdentity &panel,
               ApplyProblem &problem) {
    panel = PanelIdentity{};
    panel.id = -1;
    if (options.udev) {
        KernelPanels list{};
        bool byPort = false;
        const KernelPanel *found = ChosenKernelPanel(list, options.device, byPort, problem);
        if (found) {
            std::snprintf(panel.node, sizeof panel.node, "%s", found->node);
            std::snprintf(panel.name, sizeof panel.name, "%s", found->name);
        }
        // The strings are copied before this, as `found` may point into the list; afterwards only
        // whether it is null matters.
        FreeKernelPanels(list);
        return found != nullptr;
    }
    const InputDevice *found = ChoosePanel(InputDevicesNow(d, options), options.device, problem);
    if (!found)
        return false;
    panel.id = found->id;
    std::snprintf(panel.name, sizeof panel.name, "%s", found->name);
    // SetMatrixBack restores from this copy, or sets the identity where `hasMatrix` is false.
    panel.hasMatrix = found->hasMatrix;
    std::memcpy(panel.matrix, found->matrix, sizeof panel.matrix);
    panel.hasLibinputMatrix = found->hasLibinputMatrix;
    std::memcpy(panel.libinputMatrix, found->libinputMatrix, sizeof panel.libinputMatrix);
    if (!StringProperty(d, found->id, "Device Node", panel.node, sizeof panel.node))
        panel.node[0] = '\0';
    return true;
}
