/*
 * Asks udev for the input event devices and copies what describes the touchscreens and tablets
 * among them into an array that the caller owns. ListKernelPanels walks udev's list once, and the
 * small helpers turn udev's strings, which may be missing, into fixed buffers that always end in a
 * null byte. FreeKernelPanels gives the array back.
 */
#include "KernelPanels.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libudev.h>

namespace {

bool Flag(udev_device *device, const char *property) {
    const char *value = udev_device_get_property_value(device, property);
    return value && std::strcmp(value, "1") == 0;
}

// A missing value becomes an empty string, so the fields can be compared without a null check.
void Copy(char *into, std::size_t size, const char *from) {
    std::snprintf(into, size, "%s", from ? from : "");
}

// Stripped of the line break a sysfs attribute ends in; false where the
// rest does not fit.
bool Attribute(udev_device *input, const char *name, char *into, std::size_t size) {
    const char *value = input ? udev_device_get_sysattr_value(input, name) : nullptr;
    if (!value)
        value = "";
    std::size_t length = std::strlen(value);
    if (length > 0 && value[length - 1] == '\n')
        --length;
    // One byte is kept for the terminator: in a buffer of 256, a value of 255 bytes fits and one
    // of 256 is cut to 255. A missing attribute is empty and counts as fitting.
    const bool fits = length < size;
    std::snprintf(into, size, "%.*s", static_cast<int>(fits ? length : size - 1), value);
    return fits;
}

} // namespace

bool ListKernelPanels(KernelPanels &list) {
    // The old array is not freed here, so a list that was filled before must go through
    // FreeKernelPanels first.
    list = {};
    udev *context = udev_new();
    if (!context)
        return false;
    udev_enumerate *enumerate = udev_enumerate_new(context);
    bool listed = enumerate && udev_enumerate_add_match_subsystem(enumerate, "input") >= 0 &&
                  udev_enumerate_add_match_sysname(enumerate, "event*") >= 0 &&
                  udev_enumerate_scan_devices(enumerate) >= 0;
    // A scan that finds nothing gives no entry either: the result is then true with a count of 0,
    // unlike a udev that cannot be asked.
    udev_list_entry *entry = listed ? udev_enumerate_get_list_entry(enumerate) : nullptr;
    for (; entry; entry = udev_list_entry_get_next(entry)) {
        udev_device *device =
            udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
        if (!device)
            continue;
        const bool touchscreen = Flag(device, "ID_INPUT_TOUCHSCREEN");
        const char *node = udev_device_get_devnode(device);
        int number = -1;
        if ((touchscreen || Flag(device, "ID_INPUT_TABLET")) && node &&
            std::sscanf(node, "/dev/input/event%d", &number) == 1) {
            // The array may move each time it grows, so pointers to its panels hold only once the
            // list is complete.
            void *grown = std::realloc(list.panels, sizeof(KernelPanel) * (list.count + 1));
            if (!grown)
                std::abort();
            list.panels = static_cast<KernelPanel *>(grown);
            KernelPanel &panel = list.panels[list.count++];
            panel = {};
            panel.number = number;
            panel.touchscreen = touchscreen;
            Copy(panel.node, sizeof panel.node, node);
            Copy(panel.syspath, sizeof panel.syspath, udev_device_get_syspath(device));
            // Name, vendor, product and serial are the input device's, the
            // event device's parent.
            udev_device *input =
                udev_device_get_parent_with_subsystem_devtype(device, "input", nullptr);
            bool whole = Attribute(input, "name", panel.name, sizeof panel.name);
            // Attribute stands before `&& whole` so that it runs even after an earlier value was
            // cut; the other way round the remaining fields would stay empty.
            whole = Attribute(input, "id/vendor", panel.vendor, sizeof panel.vendor) && whole;
            whole = Attribute(input, "id/product", panel.product, sizeof panel.product) && whole;
            whole = Attribute(input, "uniq", panel.uniq, sizeof panel.uniq) && whole;
            whole = Attribute(input, "phys", panel.phys, sizeof panel.phys) && whole;
            panel.cut = !whole;
            Copy(panel.libinputMatrix, sizeof panel.libinputMatrix,
                 udev_device_get_property_value(device, "LIBINPUT_CALIBRATION_MATRIX"));
        }
        // udev's strings and the parent device belong to `device` and go with it, which is why the
        // values are copied before this.
        udev_device_unref(device);
    }
    if (enumerate)
        udev_enumerate_unref(enumerate);
    udev_unref(context);
    return listed;
}

void FreeKernelPanels(KernelPanels &list) {
    std::free(list.panels);
    // The pointer and count are cleared together, so freeing the list a second time does nothing.
    list = {};
}
