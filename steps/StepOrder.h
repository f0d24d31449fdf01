#pragma once

#include "StepLine.h"

// Where the root part's conversation is, and which step may come next:
// each once, in the order of StepLine.h, but for "touch", as often as the
// root part asks for a touch (Touching) until it has fitted the whole map
// (Fitted: it sets that stage itself); "write" after "assume" for a data
// file, after the fit for the whole map; "refuse" also once the calibration
// confirmed or the new data file is in place, and "end" at any time.
enum class Stage { Started, Identified, Placed, Assumed, Touching, Fitted, Written, Begun, Ended };

// Whether `kind` may come at `stage`; the stage after it, or, where it may
// not, what was to come instead ("panel", "write", ...).
bool NextStage(Stage stage, StepKind kind, Stage &next, const char *&expected);

// A step's name, as its line begins.
const char *StepName(StepKind kind);
