#include "PanelNow.h"

#include "KernelPanelChoice.h"

#include <initializer_list>

bool PanelNow(const KernelPanel &panel, KernelPanel &now) {
    KernelPanels list{};
    if (!ListKernelPanels(list))
        return false;
    // Where it is plugged in first: of two alike, the one in its place.
    int found = -1;
    for (bool byPort : {true, false}) {
        int matches = 0;
        for (int i = 0; i < list.count; ++i)
            if (SamePanel(list.panels[i], panel, byPort)) {
                found = i;
                ++matches;
            }
        if (matches == 1)
            break;
        found = -1;
    }
    if (found >= 0)
        now = list.panels[found];
    FreeKernelPanels(list);
    return found >= 0;
}
