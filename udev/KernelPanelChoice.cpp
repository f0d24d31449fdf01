/*
 * Picks one panel out of the list udev gave, by what the user asked for or, unasked, by being the
 * only candidate, and then checks that a rule can tell it from the others. ChooseKernelPanel first
 * settles the index, then looks for twins of that panel. Nothing here changes the list or keeps a
 * pointer into it: results are indexes, which hold as long as the list does.
 */
#include "KernelPanelChoice.h"

#include "text/ItemList.h"
#include "text/PrintableText.h"

#include <cstdlib>
#include <cstring>

namespace {

// The event number a node, "event21" or "21" names; -1 for none.
int EventNumber(const char *wanted) {
    const char *digits = wanted;
    if (std::strncmp(digits, "/dev/input/", 11) == 0)
        digits += 11;
    if (std::strncmp(digits, "event", 5) == 0)
        digits += 5;
    // At most six digits, so that atoi cannot overflow. "event" alone, "event2x" and "1234567" are
    // no numbers, and can still match as names.
    if (!*digits || std::strspn(digits, "0123456789") != std::strlen(digits) ||
        std::strlen(digits) > 6)
        return -1;
    return std::atoi(digits);
}

bool Named(const KernelPanel &panel, const char *wanted) {
    return std::strcmp(panel.name, wanted) == 0;
}

int CountNamed(const KernelPanels &list, const char *wanted) {
    int named = 0;
    for (int i = 0; i < list.count; ++i)
        named += Named(list.panels[i], wanted);
    return named;
}

bool AnyTouchscreen(const KernelPanels &list) {
    for (int i = 0; i < list.count; ++i)
        if (list.panels[i].touchscreen)
            return true;
    return false;
}

// Without --device: the touchscreens, or where there is none the tablets.
bool Candidate(const KernelPanels &list, int i) {
    return list.panels[i].touchscreen || !AnyTouchscreen(list);
}

bool SameIdentity(const KernelPanel &a, const KernelPanel &b) {
    return std::strcmp(a.name, b.name) == 0 && std::strcmp(a.vendor, b.vendor) == 0 &&
           std::strcmp(a.product, b.product) == 0 && std::strcmp(a.uniq, b.uniq) == 0;
}

// A number and a name are looked for side by side, since a device's name can itself look like a
// number. With "21" asked for, event21 and another device named "21" make it several; one device
// that is both is simply chosen.
int Asked(const KernelPanels &list, const char *wanted, bool &several) {
    several = false;
    const int number = EventNumber(wanted);
    int byNumber = -1, byName = -1;
    for (int i = 0; i < list.count; ++i) {
        if (number >= 0 && list.panels[i].number == number)
            byNumber = i;
        if (Named(list.panels[i], wanted))
            byName = i;
    }
    if (CountNamed(list, wanted) > 1 || (byNumber >= 0 && byName >= 0 && byNumber != byName)) {
        several = true;
        return -1;
    }
    return byNumber >= 0 ? byNumber : byName;
}

} // namespace

KernelPanelChoice ChooseKernelPanel(const KernelPanels &list, const char *wanted) {
    KernelPanelChoice choice{KernelPanelChoice::Chosen, -1, -1, false};
    if (wanted) {
        bool several;
        choice.index = Asked(list, wanted, several);
        if (several)
            choice.kind = KernelPanelChoice::Several;
        else if (choice.index < 0)
            choice.kind = KernelPanelChoice::NoSuchDevice;
    } else {
        int candidates = 0;
        for (int i = 0; i < list.count; ++i)
            if (Candidate(list, i)) {
                choice.index = i;
                ++candidates;
            }
        // With two or more candidates `index` holds the last one seen, so it is reset: callers
        // take an index of 0 or more for a real panel.
        if (candidates != 1) {
            choice.kind = candidates ? KernelPanelChoice::Several : KernelPanelChoice::NoneFound;
            choice.index = -1;
        }
    }
    if (choice.kind != KernelPanelChoice::Chosen)
        return choice;
    const KernelPanel &panel = list.panels[choice.index];
    if (panel.cut) {
        choice.kind = KernelPanelChoice::Cut;
        return choice;
    }
    for (int i = 0; i < list.count; ++i) {
        if (i == choice.index || !SameIdentity(panel, list.panels[i]))
            continue;
        // One twin is enough for the rule to need the port. The search goes on, since a later twin
        // may share the port too: ports A, B and A make the first panel indistinct from the third.
        choice.byPort = true;
        // Without a port of its own the panel has nothing left to differ by, whatever the twin's
        // port is.
        if (!panel.phys[0] || std::strcmp(panel.phys, list.panels[i].phys) == 0) {
            choice.kind = KernelPanelChoice::Indistinct;
            choice.other = i;
            return choice;
        }
    }
    return choice;
}

void ListKernelCandidates(const KernelPanels &list, const char *wanted, char *text,
                          std::size_t size) {
    ItemList items = StartItemList(text, size);
    // Where the name is what several devices share, only those are listed, tablets too. Otherwise,
    // as for a name nobody has, the list is what could be chosen without asking.
    const bool severalNamed = wanted && CountNamed(list, wanted) > 1;
    for (int i = 0; i < list.count; ++i)
        if (severalNamed ? Named(list.panels[i], wanted) : Candidate(list, i))
            AddItem(items, "'%s' (%s)", PrintableText(list.panels[i].name).text,
                    list.panels[i].node);
}

bool SamePanel(const KernelPanel &a, const KernelPanel &b, bool byPort) {
    return std::strcmp(a.name, b.name) == 0 && std::strcmp(a.vendor, b.vendor) == 0 &&
           std::strcmp(a.product, b.product) == 0 && std::strcmp(a.uniq, b.uniq) == 0 &&
           (!byPort || std::strcmp(a.phys, b.phys) == 0);
}
