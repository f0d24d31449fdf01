/*
 * Ties a touch matrix to the compositor that will apply it. One table drives everything here:
 * session detection searches its process names, variables and desktop words, while the name
 * lookups and the choice of matrix search its other columns. A compositor found by
 * CompositorOfSession or CompositorNamed is what RuleMatrix expects. Nothing is kept between
 * calls.
 */
#include "CompositorTurn.h"

#include <cstring>
#include <initializer_list>
#include <strings.h>

// Row order matters: the first matching row wins, so a session with both SWAYSOCK and NIRI_SOCKET
// set counts as sway.
const CompositorRow CompositorTable[7] = {
    {Compositor::Sway, "sway", "sway", "sway", "SWAYSOCK", true},
    {Compositor::Labwc, "labwc", "labwc", "labwc", "LABWC_PID", false},
    {Compositor::Wayfire, "wayfire", "wayfire", "wayfire", "WAYFIRE_SOCKET", false},
    {Compositor::Niri, "niri", "niri", "niri", "NIRI_SOCKET", true},
    {Compositor::Cage, "cage", "cage", "cage", "", false},
    {Compositor::Mutter, "mutter", "gnome gnome-classic gnome-flashback",
     "gnome-shell gnome-kiosk mutter", "", true},
    // kwin_wayland_wrapper holds the socket and hands it to kwin_wayland;
    // comm keeps 15 bytes of a name.
    {Compositor::KWin, "kwin", "kde", "kwin_wayland kwin_wayland_wr kwin_wayland_wrapper", "",
     true},
};

namespace {

// Whether `word` is one of the space-separated words of `words`, in any case.
bool AmongWords(const char *words, const char *word, std::size_t length) {
    if (length == 0)
        return false;
    for (const char *at = words; *at;) {
        const std::size_t size = std::strcspn(at, " ");
        // Lengths are compared first, so "gnome" cannot match the start of "gnome-classic".
        if (size == length && strncasecmp(at, word, length) == 0)
            return true;
        at += size;
        // Steps over a space but stays on the terminator, so the loop ends.
        at += *at == ' ';
    }
    return false;
}

// The result points into the environment's own string and lives only as long as that does.
const char *Variable(const char *const *environment, const char *name) {
    const std::size_t length = std::strlen(name);
    for (const char *const *at = environment; at && *at; ++at)
        if (std::strncmp(*at, name, length) == 0 && (*at)[length] == '=')
            return *at + length + 1;
    return nullptr;
}

const CompositorRow *ByProcess(const char *name) {
    for (const CompositorRow &row : CompositorTable)
        if (name && AmongWords(row.processes, name, std::strlen(name)))
            return &row;
    return nullptr;
}

} // namespace

// The match is exact in case, and `compositor` is left untouched on failure.
bool CompositorNamed(const char *name, Compositor &compositor) {
    for (const CompositorRow &row : CompositorTable)
        if (std::strcmp(row.name, name) == 0) {
            compositor = row.compositor;
            return true;
        }
    return false;
}

const char *CompositorName(Compositor compositor) {
    for (const CompositorRow &row : CompositorTable)
        if (row.compositor == compositor)
            return row.name;
    return "unknown";
}

bool TurnsTouchItself(Compositor compositor) {
    for (const CompositorRow &row : CompositorTable)
        if (row.compositor == compositor)
            return row.turnsTouch;
    return true;
}

TransformationMatrix RuleMatrix(const TransformationMatrix &calibration,
                                const TransformationMatrix &orientation, Compositor compositor) {
    // Both branches give the same whole mapping: a compositor that applies O afterwards turns O⁻¹
    // · C · O into C · O.
    return TurnsTouchItself(compositor) ? InPanelFrame(calibration, orientation)
                                        : Multiply(calibration, orientation);
}

Compositor CompositorOfSession(const SessionFacts &facts) {
    // The process that serves the session is the compositor, whatever the
    // variables inherited from a session around it say.
    for (const char *process : {facts.waylandServer, facts.xServerParent})
        if (const CompositorRow *row = ByProcess(process))
            return row->compositor;
    for (const CompositorRow &row : CompositorTable) {
        // Rows with "" are skipped, and a variable set to nothing counts as unset.
        const char *set = row.variable[0] ? Variable(facts.environment, row.variable) : nullptr;
        if (set && *set)
            return row.compositor;
    }
    // A list of desktops, the most specific first: "ubuntu:GNOME".
    const char *desktops = Variable(facts.environment, "XDG_CURRENT_DESKTOP");
    // For "ubuntu:GNOME", "ubuntu" matches no row, then "GNOME" matches mutter's "gnome". An unset
    // variable skips the loop.
    for (const char *at = desktops; at && *at;) {
        const std::size_t length = std::strcspn(at, ":");
        for (const CompositorRow &row : CompositorTable)
            if (AmongWords(row.desktops, at, length))
                return row.compositor;
        at += length;
        at += *at == ':';
    }
    return Compositor::Unknown;
}
