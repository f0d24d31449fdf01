/*
 * Describes a panel's raw range in one text, built in two steps: the server's range first, then,
 * for a libinput device with a known kernel node, the kernel's range or the reason it could not be
 * read.
 */
#include "PanelRange.h"

#include "DeviceProperty.h"
#include "job/KernelAxisRange.h"
#include "text/Translation.h"

#include <cstdio>
#include <cstring>

void DescribeRawRange(Display *d, const InputDevice &panel, char *text, std::size_t size) {
    // `used` is where the second part is appended, over the terminating null.
    int used = std::snprintf(text, size, _("raw x %g to %g, y %g to %g"), panel.minX, panel.maxX,
                             panel.minY, panel.maxY);
    // libinput's driver gives every panel the same scale, its own: the
    // panel's is the kernel device's.
    char node[256];
    if (!panel.hasLibinputMatrix || !StringProperty(d, panel.id, "Device Node", node, sizeof node))
        return;
    KernelAxisRange range{};
    // Zero means the range was read; anything else is an errno value for strerror.
    if (int error = ReadKernelAxisRange(node, range))
        std::snprintf(text + used, size - used,
                      _(" (libinput's scale; the panel's own cannot be read from %s: %s)"), node,
                      std::strerror(error));
    else
        std::snprintf(text + used, size - used,
                      _(" (libinput's scale; the panel's own, %s: x %d to %d, y %d to %d)"), node,
                      range.minX, range.maxX, range.minY, range.maxY);
}
