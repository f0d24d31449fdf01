/*
 * Writes a udev rule that hands libinput a calibration matrix for one panel, and tells from two
 * rule texts whether they match the same device. WriteUdevRule checks every value first, then
 * prints a comment block and a single line: the matches, then the matrix. SameUdevRuleMatch relies
 * on that order, since Matches cuts the line just before the matrix. The literals Matches searches
 * for must therefore stay in step with what WriteUdevRule prints.
 */
#include "UdevRuleText.h"

#include <cstdio>
#include <cstring>

bool StandsInUdevRule(const char *text) {
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(text); *c; ++c) {
        // Read as unsigned, so bytes from 0x80 up (UTF-8 names) pass; as signed chars they would
        // be negative and fall under 0x20.
        if ((*c < 0x20 && *c != '\t') || *c == 0x7f || std::strchr("\"\\*?[]|%$", *c))
            return false;
    }
    // Empty text passes too, so a caller that needs a value tests for that itself.
    return true;
}

namespace {

// Whose turn of the touches the matrix leaves out, or carries.
const char *TurnWords(Compositor compositor) {
    if (compositor == Compositor::Unknown)
        return "For a compositor not told apart,\n"
               "# taken to map the panel onto its output and turn the touches with it, as\n"
               "# GNOME and KDE do (zelcal-apply --udev --compositor NAME tells another).";
    // Shared by all calls: the words hold only until the next call. Each line break in them is
    // followed by "# ", which keeps the rest a comment in the rule.
    static char words[256];
    std::snprintf(words, sizeof words,
                  TurnsTouchItself(compositor)
                      ? "For %s, which maps the\n# panel onto its output and turns the touches "
                        "with it: the matrix leaves the turn to it."
                      : "For %s, which leaves the\n# touches as libinput gives them: the matrix "
                        "carries the output's turn.",
                  CompositorName(compositor));
    return words;
}

} // namespace

bool WriteUdevRule(std::FILE *out, const UdevRuleFor &rule, const TransformationMatrix &matrix) {
    const KernelPanel &panel = *rule.panel;
    // All refusals come before the first fprintf, so a false return leaves `out` untouched.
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
                 "# libinput takes it whenever the panel is added. %s\n"
                 "# A calibration matrix of the compositor's own replaces it.\n"
                 "ACTION!=\"remove\", SUBSYSTEM==\"input\", KERNEL==\"event*\", "
                 "ATTRS{name}==\"%s\"",
                 rule.source, rule.layout, a.x, a.y, a.width, a.height, TurnWords(rule.compositor),
                 panel.name);
    // Vendor and product are written as a pair or not at all; a vendor of "0000" leaves out both.
    if (panel.vendor[0] && panel.product[0] && std::strcmp(panel.vendor, "0000") != 0)
        std::fprintf(out, ", ATTRS{id/vendor}==\"%s\", ATTRS{id/product}==\"%s\"", panel.vendor,
                     panel.product);
    if (panel.uniq[0])
        std::fprintf(out, ", ATTRS{uniq}==\"%s\"", panel.uniq);
    if (rule.byPort)
        std::fprintf(out, ", ATTRS{phys}==\"%s\"", panel.phys);
    // The matrix goes last and ends the line, which the calls above left open.
    std::fprintf(out, ", ENV{LIBINPUT_CALIBRATION_MATRIX}=\"%s\"\n", numbers);
    return true;
}

namespace {

// The matches of the rule's line: from its ACTION to where its matrix is
// given; false where there is no such line.
bool Matches(const char *text, std::size_t length, const char *&matches, std::size_t &size) {
    static const char action[] = "ACTION!=";
    static const char matrix[] = ", ENV{LIBINPUT_CALIBRATION_MATRIX}=";
    for (std::size_t at = 0; at < length;) {
        const void *stop = std::memchr(text + at, '\n', length - at);
        const std::size_t end = stop ? static_cast<const char *>(stop) - text : length;
        // Tested before memcmp so that it stays inside the line; the text needs no terminating
        // null.
        if (end - at > sizeof action - 1 &&
            std::memcmp(text + at, action, sizeof action - 1) == 0) {
            for (std::size_t i = at; i + sizeof matrix - 1 <= end; ++i)
                if (std::memcmp(text + i, matrix, sizeof matrix - 1) == 0) {
                    matches = text + at;
                    size = i - at;
                    return true;
                }
            // The first line that starts with the action decides; later ones are not tried.
            return false;
        }
        // After a last line without a newline this is length + 1, which ends the loop.
        at = end + 1;
    }
    return false;
}

} // namespace

// Comments and matrix values play no part: a recalibrated panel's rule still equals its old one,
// while a rule with the port added differs from one without.
bool SameUdevRuleMatch(const char *a, std::size_t aLength, const char *b, std::size_t bLength) {
    const char *first, *second;
    std::size_t firstSize, secondSize;
    return Matches(a, aLength, first, firstSize) && Matches(b, bLength, second, secondSize) &&
           firstSize == secondSize && std::memcmp(first, second, firstSize) == 0;
}
