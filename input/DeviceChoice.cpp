/*
 * Picks one device out of a list, or says why none can be picked. With a name or id asked for,
 * that alone decides, and the device found is then judged by its state. With none asked for,
 * usable panels come first, and a lone disabled or floating one is reported only where there is no
 * usable panel. The answer holds places in the caller's array, not device ids, with -1 for none.
 */
#include "DeviceChoice.h"

#include "text/ItemList.h"
#include "text/PrintableText.h"
#include "text/Translation.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// A device id: digits alone, and within the 16 bits XInput gives ids. A
// longer number is no id, rather than one wrapped round to another device.
bool ParseDeviceId(const char *text, int &id) {
    // An empty text would pass the loop below and read as id 0.
    if (!*text)
        return false;
    for (const char *c = text; *c; ++c)
        if (*c < '0' || *c > '9')
            return false;
    // strtoul tells an overflow through errno and does not clear it on success, so an old ERANGE
    // would otherwise refuse a good id. 65535 passes, 65536 does not.
    errno = 0;
    unsigned long value = std::strtoul(text, nullptr, 10);
    if (errno == ERANGE || value > 0xffff)
        return false;
    id = static_cast<int>(value);
    return true;
}

bool Named(const InputDevice &d, const char *wanted) {
    return std::strcmp(d.name, wanted) == 0;
}

int CountNamed(const InputDevice *devices, int count, const char *wanted) {
    int named = 0;
    for (int i = 0; i < count; ++i)
        named += Named(devices[i], wanted);
    return named;
}

// The device asked for, as it stands.
DeviceChoice Asked(const InputDevice &d, int index) {
    switch (d.state) {
    case InputDevice::Panel:
        return {DeviceChoice::Chosen, index, -1};
    case InputDevice::Disabled:
        return {DeviceChoice::Disabled, index, -1};
    case InputDevice::Floating:
        return {DeviceChoice::Floating, index, -1};
    case InputDevice::NoPanel:
        break;
    }
    return {DeviceChoice::NotAPanel, index, -1};
}

DeviceChoice ChooseWanted(const InputDevice *devices, int count, const char *wanted) {
    int id = -1;
    bool isId = ParseDeviceId(wanted, id);
    int byId = -1, byName = -1, named = 0;
    for (int i = 0; i < count; ++i) {
        if (isId && devices[i].id == id)
            byId = i;
        if (Named(devices[i], wanted)) {
            byName = i;
            ++named;
        }
    }
    // Comes before the id is looked at: a name two devices share is Several even where it is also
    // a device's id.
    if (named > 1)
        return {DeviceChoice::Several, -1, -1};
    // For "12", a device of id 12 at place 0 and another named "12" at place 3 give IdAndName with
    // 0 and 3. One device that is both is simply taken.
    if (byId >= 0 && byName >= 0 && byId != byName)
        return {DeviceChoice::IdAndName, byId, byName};
    int found = byId >= 0 ? byId : byName;
    if (found < 0)
        return {DeviceChoice::NoSuchDevice, -1, -1};
    return Asked(devices[found], found);
}

} // namespace

DeviceChoice ChooseDevice(const InputDevice *devices, int count, const char *wanted) {
    if (wanted)
        return ChooseWanted(devices, count, wanted);
    // Both places keep the last match, so they mean something only where their count is 1.
    int found = -1, panels = 0;
    int unusable = -1, unusables = 0;
    for (int i = 0; i < count; ++i) {
        if (devices[i].state == InputDevice::Panel) {
            found = i;
            ++panels;
        } else if (devices[i].state != InputDevice::NoPanel) {
            unusable = i;
            ++unusables;
        }
    }
    if (panels > 1)
        return {DeviceChoice::Several, -1, -1};
    if (panels == 1)
        return {DeviceChoice::Chosen, found, -1};
    // No panel to use, but one that only needs enabling or attaching: say so.
    if (unusables == 1)
        return Asked(devices[unusable], unusable);
    return {DeviceChoice::NoneFound, -1, -1};
}

void ListCandidates(const InputDevice *devices, int count, const char *wanted, char *text,
                    std::size_t size) {
    ItemList list = StartItemList(text, size);
    // Without a `wanted` the names are not compared at all, as strcmp takes no null.
    bool severalNamed = wanted && CountNamed(devices, count, wanted) > 1;
    for (int i = 0; i < count; ++i) {
        const InputDevice &d = devices[i];
        if (severalNamed ? Named(d, wanted) : d.state == InputDevice::Panel)
            AddItem(list, _("'%s' (id %d)"), PrintableText(d.name).text, d.id);
    }
}
