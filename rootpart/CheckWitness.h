#pragma once

#include "mapping/CalibrationMatrix.h"

#include <cstddef>

// The check as the panel itself reports it. From "begin" on, every touch
// the root part reads from the panel's kernel device is judged on the
// check's crosses, in turn, through the calibration being checked, as the
// user's part judges the touches the X server or the compositor gives it;
// "keep" keeps only what the panel's own touches confirmed. Clicks, XTEST's
// made-up events and another device's touches reach no kernel device of
// the panel's.

// Starts watching the panel, forgetting every touch before now:
// `calibration` in the area's normalised coordinates, after the monitor's
// turn, as zelcal-apply composes it; the area and the turn as the place step
// gave them.
void StartWitness(const TransformationMatrix &calibration);
void StopWitness();

// What to poll for the panel's events while the check runs: -1 where none
// runs, or the panel has gone (see WitnessWaiting).
int WitnessFd();

// The check runs, but its panel has gone, as when it is unplugged to be
// plugged in again: it is looked for anew by its identity.
bool WitnessWaiting();

// Reads what has come from the panel, and judges each touch; looks for the
// panel anew where it has gone.
void WitnessTouches();

// Whether the panel's touches landed on every cross, in turn: what is still
// on its way is read first, for a second at the most. Where not, why, in a
// few words, in `why`.
bool WitnessSawCheck(char *why, std::size_t size);
