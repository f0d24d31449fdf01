/*
 * Has ChooseDevice pick the panel and turns each kind of failure into one problem line, most with
 * a hint at what to do next. The pointer returned points into the caller's list, so it must not be
 * used after FreeDeviceList.
 */
#include "PanelChoice.h"

#include "input/DeviceChoice.h"
#include "text/PrintableText.h"
#include "text/Translation.h"

const InputDevice *ChoosePanel(const DeviceList &list, const char *wanted, ApplyProblem &problem) {
    const int count = list.count;
    const InputDevice *devices = list.devices;
    DeviceChoice choice = ChooseDevice(devices, count, wanted);
    char candidates[4096];
    ListCandidates(devices, count, wanted, candidates, sizeof candidates);
    // A negative index means no single device was settled on. The lines about a disabled, floating
    // or doubly named device read `chosen`, and so count on an index being set for those kinds.
    const InputDevice *chosen = choice.index >= 0 ? &devices[choice.index] : nullptr;
    const Printable name = PrintableText(chosen ? chosen->name : "");
    switch (choice.kind) {
    case DeviceChoice::Chosen:
        return chosen;
    case DeviceChoice::NoneFound:
        Refuse(problem, _("no touch panel is connected"));
        break;
    case DeviceChoice::Several:
        Refuse(problem, _("several devices could be meant, choose one with --device: %s"),
               candidates);
        break;
    case DeviceChoice::NoSuchDevice:
        Refuse(problem, _("no input device '%s'; absolute pointers: %s"),
               PrintableText(wanted).text, candidates);
        break;
    case DeviceChoice::NotAPanel:
        Refuse(problem, _("'%s' is not an absolute pointer device; absolute pointers: %s"),
               name.text, candidates);
        break;
    case DeviceChoice::Disabled:
        Refuse(problem, _("'%s' (id %d) is disabled; enable it with: xinput enable %d"), name.text,
               chosen->id, chosen->id);
        break;
    case DeviceChoice::Floating:
        Refuse(problem,
               _("'%s' (id %d) is floating, attached to no master pointer; attach it with: "
                 "xinput reattach %d 'Virtual core pointer'"),
               name.text, chosen->id, chosen->id);
        break;
    // With --device 12, say, one device has the id 12 and another is named "12". `chosen` is the
    // one with the id and choice.other the one with the name, whose own id is printed so that it
    // can be given instead.
    case DeviceChoice::IdAndName:
        Refuse(
            problem,
            _("'%s' is the id of '%s' and the name of '%s' (id %d); give the id of the one meant"),
            PrintableText(wanted).text, name.text, PrintableText(devices[choice.other].name).text,
            devices[choice.other].id);
        break;
    }
    // Each failure ends here, with its line already in `problem`.
    return nullptr;
}
