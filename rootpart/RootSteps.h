#pragma once

#include "profile/PanelProfile.h"

#include <cstdio>

// The part of zelcal that runs as root: it takes the steps of
// steps/StepLine.h from the descriptor `in`, one line each, and answers each on `out` with
// one line, "ok ..." or "fail <why>"; it opens no display and takes nothing
// but numbers, and names it checks, from its caller. It says "ready" first,
// unasked. Steps out of order, malformed or too long are refused, said why,
// and change nothing. Where its input ends before a calibration was kept
// (zelcal gone), or at "end", it puts back whatever a check left; a guard
// of its own does so where it is killed outright. `program` is the one
// asked for, or nullptr for the one the panel fits. Returns the process's
// status.
int ServeSteps(const PanelProfile *program, int in, std::FILE *out);
