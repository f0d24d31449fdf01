/*
 * Picks one device out of a list and words the alternatives for a message. ChooseDevice counts the
 * devices that Meant accepts and turns the count into a kind and an index; ListCandidates works
 * out separately which devices to name. Both take digits alone as an id through AllDigits, so a
 * device named "12" cannot be asked for by name.
 */
#include "DeviceChoice.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool AllDigits(const char *text) {
    if (!*text)
        return false;
    for (; *text; ++text)
        if (!std::isdigit(static_cast<unsigned char>(*text)))
            return false;
    return true;
}

// Whether device `d` is one that `wanted` may mean: by id when it is a
// number, else by name; with no `wanted`, any absolute pointer.
bool Meant(const InputDevice &d, const char *wanted) {
    if (!wanted)
        return d.absolutePointer;
    if (AllDigits(wanted))
        return d.id == std::atoi(wanted);
    return std::strcmp(d.name, wanted) == 0;
}

} // namespace

DeviceChoice ChooseDevice(const InputDevice *devices, int count, const char *wanted) {
    int found = -1;
    int matches = 0;
    for (int i = 0; i < count; ++i) {
        if (Meant(devices[i], wanted)) {
            found = i;
            ++matches;
        }
    }
    if (matches == 0)
        return {wanted ? DeviceChoice::NoSuchDevice : DeviceChoice::NoneFound, -1};
    // Tested before the pointer check below: of two devices named alike, only one of them an
    // absolute pointer, neither is chosen, and an id has to tell them apart.
    if (matches > 1)
        return {DeviceChoice::Several, -1};
    if (!devices[found].absolutePointer)
        return {DeviceChoice::NotAbsolutePointer, found};
    return {DeviceChoice::Chosen, found};
}

void ListCandidates(const InputDevice *devices, int count, const char *wanted, char *text,
                    std::size_t size) {
    std::size_t used = 0;
    text[0] = '\0';
    bool byName = wanted && !AllDigits(wanted);
    bool severalNamed = false;
    if (byName) {
        int named = 0;
        for (int i = 0; i < count; ++i)
            named += std::strcmp(devices[i].name, wanted) == 0;
        severalNamed = named > 1;
    }
    for (int i = 0; i < count && used < size; ++i) {
        const InputDevice &d = devices[i];
        bool listed = severalNamed ? std::strcmp(d.name, wanted) == 0 : d.absolutePointer;
        if (!listed)
            continue;
        int wrote = std::snprintf(text + used, size - used, "%s'%s' (id %d)", used ? ", " : "",
                                  d.name, d.id);
        if (wrote < 0)
            break;
        // snprintf returns the length it wanted: with size 20, entries of 14 and 17 characters
        // bring `used` to 31, which ends the loop on a cut but terminated text.
        used += static_cast<std::size_t>(wrote);
    }
    if (used == 0)
        std::snprintf(text, size, "none");
}
