/*
 * Releases a layout's arrays and searches them by name or id; a lookup returns a pointer into the
 * layout, which dies with FreeScreenLayout.
 */
#include "ScreenLayout.h"

#include <cstdlib>
#include <cstring>

void FreeScreenLayout(ScreenLayout &layout) {
    std::free(layout.monitors);
    std::free(layout.outputs);
    std::free(layout.crtcs);
    layout.monitors = nullptr;
    layout.outputs = nullptr;
    layout.crtcs = nullptr;
    // With the counts reset too, a later lookup finds nothing.
    layout.monitorCount = -1;
    layout.outputCount = 0;
    layout.crtcCount = 0;
}

const Output *OutputNamed(const ScreenLayout &layout, const char *name) {
    for (int i = 0; i < layout.outputCount; ++i)
        if (std::strcmp(layout.outputs[i].name, name) == 0)
            return &layout.outputs[i];
    return nullptr;
}

const Crtc *CrtcOf(const ScreenLayout &layout, unsigned long id) {
    // Id 0 means no CRTC, so it never matches.
    for (int i = 0; id && i < layout.crtcCount; ++i)
        if (layout.crtcs[i].id == id)
            return &layout.crtcs[i];
    return nullptr;
}
