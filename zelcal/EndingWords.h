#pragma once

#include "check/CheckVerdict.h"

#include <cstddef>

// What zelcal's endings say on the screen, to a person at a touch screen:
// what happened, in a sentence or two, and what to do next, without the
// figures its line on the terminal gives. The words of the place to touch
// to try again, where an ending offers it.
extern const char *const TryAgainWords;

struct PlainWords {
    const char *reason;
    const char *advice;
    bool tryAgain; // the calibration may run again at once
};

// After a check that kept nothing.
PlainWords CheckEndingWords(CheckOutcome::Kind kind);

// After the panel itself did not report the check's touches where the
// user's part saw them.
PlainWords UnwitnessedWords();

// After the calibration's targets, without a touch for `seconds`, or with
// touches that never agreed.
PlainWords NoTouchWords();
PlainWords DisagreeingWords();

// After a check missed because the compositor's own matrix stands over
// the rule's: `own` says which and how to remove it, and is what to do
// next; trying again would miss again. `advice` holds the sentence.
PlainWords CompositorOwnWords(const char *own, char *advice, std::size_t size);

// A line of zelcal's, "put the previous calibration back: ...", as a
// sentence for the screen: its first letter a capital, a full stop at its
// end; into `text`.
void AsSentence(const char *line, char *text, std::size_t size);
