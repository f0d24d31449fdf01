/*
 * Builds the text of one udev rule that matches a panel by its attributes and sets its matrix
 * property. StandsInUdevRule vets each string that goes between quotes, and WriteUdevRule writes
 * only after every check has passed, so a refusal leaves the stream untouched.
 */
#include "UdevRuleText.h"

#include <cstring>

bool StandsInUdevRule(const char *text) {
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; ++c) {
        // The loop ends at the terminator, so strchr is never asked for a zero byte, which it
        // would find at the end of its own string.
        if ((*c < 0x20 && *c != '\t') || *c == 0x7f || std::strchr("\"\\*?[]|%$", *c))
            return false;
    }
    return true;
}

bool WriteUdevRule(std::FILE *out, const UdevRuleFor &rule, const TransformationMatrix &matrix) {
    const KernelPanel &panel = *rule.panel;
    // Only the name must be there; an empty vendor, product or serial passes and is left out
    // below. The port is checked only when the rule uses it.
    if (!panel.name[0] || !StandsInUdevRule(panel.name) || !StandsInUdevRule(panel.uniq) ||
        !StandsInUdevRule(panel.vendor) || !StandsInUdevRule(panel.product) ||
        (rule.byPort && (!panel.phys[0] || !StandsInUdevRule(panel.phys))))
        return false;
    char numbers[LibinputMatrixSize];
    if (!FormatLibinputMatrix(matrix, numbers))
        return false;
    const ScreenArea &a = rule.place;
    std::fprintf(out,
                 "# Touch-panel calibration from %s, written by zelcal-apply --udev.\n"
                 "# Made for %s:\n"
                 "# the compositor's output at %d,%d, %dx%d in its layout, whatever its own name\n"
                 "# for it (swaymsg -t get_outputs, wlr-randr or kscreen-doctor -o list them).\n"
                 "# libinput takes it whenever the panel is added; the compositor maps the panel\n"
                 "# onto its output and turns the touches with it. A calibration matrix of the\n"
                 "# compositor's own replaces it.\n"
                 "ACTION!=\"remove\", SUBSYSTEM==\"input\", KERNEL==\"event*\", "
                 "ATTRS{name}==\"%s\"",
                 rule.source, rule.layout, a.x, a.y, a.width, a.height, panel.name);
    // udev wants all ATTRS of a rule matched by one and the same parent device, which holds here
    // because they were all read from the same one. Vendor and product go in together or not at
    // all.
    if (panel.vendor[0] && panel.product[0] && std::strcmp(panel.vendor, "0000") != 0)
        std::fprintf(out, ", ATTRS{id/vendor}==\"%s\", ATTRS{id/product}==\"%s\"", panel.vendor,
                     panel.product);
    if (panel.uniq[0])
        std::fprintf(out, ", ATTRS{uniq}==\"%s\"", panel.uniq);
    if (rule.byPort)
        std::fprintf(out, ", ATTRS{phys}==\"%s\"", panel.phys);
    std::fprintf(out, ", ENV{LIBINPUT_CALIBRATION_MATRIX}=\"%s\"\n", numbers);
    return true;
}
