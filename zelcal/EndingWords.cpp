/*
 * Turns the ways a calibration can end into a reason, an advice and whether to offer another try.
 * The words are translated when a function is called, so the language has to be set by then.
 * PlainWords owns no text: its pointers go to the translations or, from CompositorOwnWords, to the
 * caller's buffer.
 */
#include "EndingWords.h"
#include "text/Translation.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// Only marked for translation here, as it is initialised before any language is chosen; it has to
// go through gettext where it is shown.
const char *const TryAgainWords = gettext_noop("Touch here to try again");

PlainWords CheckEndingWords(CheckOutcome::Kind kind) {
    // Another try is offered only where touching differently or sooner can help: after a miss or a
    // timeout. After a covering window or a lost panel, something else has to be put right first.
    switch (kind) {
    case CheckOutcome::Missed:
        return {_("A touch at the check landed too far from its cross, so the new calibration was "
                  "not kept."),
                _("Try again, and touch each cross at its very centre."), true};
    case CheckOutcome::TimeRanOut:
        return {_("No touch came at the check in time, so the new calibration was not kept."),
                _("Try again, and touch each cross as it shows."), true};
    case CheckOutcome::Cancelled:
        return {_("The check was stopped with the e key."), "", false};
    case CheckOutcome::Covered:
        return {_("Another program's window came over the check."),
                _("Close that window, then calibrate again."), false};
    case CheckOutcome::PanelGone:
        return {_("The touch panel went away during the check."),
                _("Plug it in again, then calibrate again."), false};
    // No words of their own: these two get the general ones below, as would a kind without a case.
    // The advice is then an empty string, not null.
    case CheckOutcome::Ended:
    case CheckOutcome::Kept:
        break;
    }
    return {_("The check was stopped."), "", false};
}

PlainWords UnwitnessedWords() {
    return {_("The touch panel itself did not report those touches at the crosses, so the new "
              "calibration was not kept."),
            _("Try again, and touch each cross on the touch panel itself."), true};
}

PlainWords NoTouchWords() {
    return {_("No touch came for a while, so the calibration stopped."),
            _("Try again when you are ready, and touch each cross as it shows."), true};
}

PlainWords DisagreeingWords() {
    return {_("The touches did not agree with one another, however often a cross was asked for "
              "again."),
            _("Try again, and touch each cross at its centre, with one finger."), true};
}

// The returned advice is the caller's `advice` buffer itself, which has to live as long as the
// words are used.
PlainWords CompositorOwnWords(const char *own, char *advice, std::size_t size) {
    AsSentence(own, advice, size);
    return {_("The desktop's own setting for the touch panel stands over the new calibration, "
              "so the check missed and the new calibration was not kept."),
            advice, false};
}

void AsSentence(const char *line, char *text, std::size_t size) {
    std::snprintf(text, size, "%s", line);
    if (!text[0])
        return;
    // Through unsigned char, since toupper is undefined for negative values, which a byte of UTF-8
    // can be as a plain char.
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    const std::size_t length = std::strlen(text);
    // The full stop is added only where it and the closing null fit: "Put back" has 8 characters,
    // so it gets one with a size of 10 but not of 9.
    if (text[length - 1] != '.' && length + 1 < size) {
        text[length] = '.';
        text[length + 1] = '\0';
    }
}
