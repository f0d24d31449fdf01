#pragma once

#include "layout/ScreenArea.h"

#include <X11/Xlib.h>
#include <optional>
#include <string>

// What zelcal's calibration of the whole map asks at a target, as the user
// reads it on the screen: the next target, a target whose touch was off its
// cross, or every target again because the touches did not agree.
enum class MapAsk { Next, Again, All };

// The words each is said in.
const char *MapAskWords(MapAsk ask);

// The target (from 0) whose cross shows at (x, y) on `area`: the nearest.
int MapTargetAt(const ScreenArea &area, double x, double y);

// What the calibration's window `screen` says at target `target`, read
// back from it: its wholly black pixels (the words, drawn as zelcal draws
// them for `area`; the countdown is grey) against each ask's, waited for
// until a whole frame shows one. Nothing where none shows within the bound;
// the last picture read is left as `name`-shown.png then.
std::optional<MapAsk> MapAskShown(Display *dpy, Window screen, const ScreenArea &area, int target,
                                  const std::string &name);

// How an ask is named in a test's report.
const char *MapAskName(MapAsk ask);
