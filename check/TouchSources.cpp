/*
 * Decides whose touches count: one panel's id or, where that is negative, a list that
 * NoteTouchDevices must have filled before Counts can find anything in it.
 */
#include "TouchSources.h"

void NoteTouchDevices(Display *d, TouchSources &sources) {
    sources.count = 0;
    int count = 0;
    XIDeviceInfo *info = XIQueryDevice(d, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
        // A device floated from its master reports another use, so it drops out here.
        if (info[i].use != XISlavePointer || !info[i].enabled)
            continue;
        for (int k = 0; k < info[i].num_classes; ++k)
            if (info[i].classes[k]->type == XITouchClass &&
                sources.count < int(sizeof sources.devices / sizeof sources.devices[0]))
                sources.devices[sources.count++] = info[i].deviceid;
    }
    XIFreeDeviceInfo(info);
}

bool Counts(const TouchSources &sources, int source) {
    if (sources.panel >= 0)
        return source == sources.panel;
    for (int i = 0; i < sources.count; ++i)
        if (sources.devices[i] == source)
            return true;
    return false;
}

bool PanelGoneIn(Display *d, TouchSources &sources, const XIHierarchyEvent &event) {
    if (sources.panel < 0) {
        // The event itself is not read: the list is built afresh, which takes in devices that came
        // as well as those that went.
        NoteTouchDevices(d, sources);
        return sources.count == 0;
    }
    for (int i = 0; i < event.num_info; ++i)
        if (event.info[i].deviceid == sources.panel &&
            (event.info[i].flags & (XISlaveRemoved | XIDeviceDisabled | XISlaveDetached)))
            return true;
    return false;
}
