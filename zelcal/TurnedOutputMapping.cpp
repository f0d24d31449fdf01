/*
 * Asks sway which output it maps the panel onto, compares that with the output at the monitor's
 * area, and ends the run through Stop where they differ.
 */
#include "TurnedOutputMapping.h"

#include "JobRun.h"
#include "confirm/SwaySession.h"
#include "text/PrintableText.h"
#include "text/Translation.h"

#include <X11/extensions/randr.h>
#include <cstdio>
#include <cstring>

void RefuseAnUnmappedTurnedOutput() {
    // On plain X, or with an unturned monitor, sway is not asked at all.
    if (!run.options.udev || run.monitor.rotation == RR_Rotate_0)
        return;
    SwayTouchInput input;
    SwayOutputName output;
    SwayMapping mapping;
    // The order matters: the mapping is looked up by the identifier the first call fills in. Where
    // a lookup fails, the run goes on.
    if (!SwaysTouchInput(run.panel.name, input) || !SwaysOutputAt(run.monitor.place.area, output) ||
        !SwaysMapping(input.identifier, mapping))
        return;
    const char *mapped = MappedOutput(mapping);
    // A match with either the output's name or its description will do.
    if (std::strcmp(mapped, output.name) == 0 || std::strcmp(mapped, output.described) == 0)
        return;
    const Printable monitor = PrintableText(run.monitor.place.name);
    const Printable name = PrintableText(output.name);
    const Printable elsewhere = PrintableText(mapped);
    char onto[1100];
    if (mapped[0])
        std::snprintf(onto, sizeof onto, _("onto %s instead"), elsewhere.text);
    else
        std::snprintf(onto, sizeof onto, _("onto no output"));
    Stop(NotStarted,
         _("%s (%s in sway) is turned, and sway's configuration maps the touch panel %s: its "
           "touches would not turn with it, and no cross could take one; add the line 'input "
           "type:touch map_to_output %s' to sway's configuration, run 'swaymsg reload', and "
           "calibrate again"),
         monitor.text, name.text, onto, name.text);
}
