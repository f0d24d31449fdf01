#pragma once

#include "JobRun.h"
#include "steps/StepOrder.h"

#include <cstddef>

// zelcal's side of the conversation with its part that runs as root: each
// step sent in its turn, and the run stopped, said why, where it is
// refused.

// The answer's words after "ok "; any other answer, or none, stops the run.
const char *Asked(const Step &step, char *answer, std::size_t size);
const char *Asked(StepKind kind, char *answer, std::size_t size);

// The same, but a "fail" answer is given back rather than ending the run:
// true, with the answer's words after "ok " in `said`, or false, with the
// reason after "fail ".
bool Tried(StepKind kind, char *answer, std::size_t size, const char *&said);

// polkit asked, once; where the root part cannot start, the run stops,
// naming the by-hand way where no polkit could ask.
void StartRootPart();

// panel: the panel told to the root part, which answers with the program
// that fits it and the calibration confirmed, and says what it put back of
// a check that ended early.
void Identify();

// place: the monitor the panel is mapped onto, as the root part is to know
// it for what it writes.
void Place();
