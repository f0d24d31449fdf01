#pragma once

// touch: a calibration of the whole map takes its touches from the panel
// itself, one for each target the user's part shows, in the order the
// answers give: "ok next K" (show target K), "ok again K" (a touch the
// others contradict: target K once more), "ok all K" (the touches agree on
// nothing: every target again, K first), then, once they agree, "ok fitted
// A B C D E F", the map in the area's normalised coordinates after the
// monitor's turn. Waits for the touch, and ends the wait where the caller
// says anything meanwhile or none comes in a minute. False, answered, where
// no touch could be taken.
bool TakeTouch();
