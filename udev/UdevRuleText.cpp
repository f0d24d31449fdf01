#include "UdevRuleText.h"

#include <cstring>

bool StandsInUdevRule(const char *text) {
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; ++c) {
        if ((*c < 0x20 && *c != '\t') || *c == 0x7f || std::strchr("\"\\*?[]|%$", *c))
            return false;
    }
    return true;
}

bool WriteUdevRule(std::FILE *out, const KernelPanel &panel, const char *source, const char *layout,
                   const TransformationMatrix &matrix) {
    if (!panel.name[0] || !StandsInUdevRule(panel.name) || !StandsInUdevRule(panel.uniq) ||
        !StandsInUdevRule(panel.vendor) || !StandsInUdevRule(panel.product))
        return false;
    char numbers[LibinputMatrixSize];
    if (!FormatLibinputMatrix(matrix, numbers))
        return false;
    std::fprintf(
        out,
        "# Touch-panel calibration from %s, written by zelcal-apply --udev.\n"
        "# Made for %s. libinput takes it whenever\n"
        "# the panel is added; the compositor maps the panel onto its output and turns\n"
        "# the touches with it. A calibration matrix of the compositor's own replaces it.\n"
        "ACTION!=\"remove\", SUBSYSTEM==\"input\", KERNEL==\"event*\", "
        "ATTRS{name}==\"%s\"",
        source, layout, panel.name);
    if (panel.vendor[0] && panel.product[0] && std::strcmp(panel.vendor, "0000") != 0)
        std::fprintf(out, ", ATTRS{id/vendor}==\"%s\", ATTRS{id/product}==\"%s\"", panel.vendor,
                     panel.product);
    if (panel.uniq[0])
        std::fprintf(out, ", ATTRS{uniq}==\"%s\"", panel.uniq);
    std::fprintf(out, ", ENV{LIBINPUT_CALIBRATION_MATRIX}=\"%s\"\n", numbers);
    return true;
}
