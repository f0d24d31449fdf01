#pragma once

// The check's countdown as a command line gives it, "15": whole seconds from
// 3 (time to reach the panel) to 600. False for anything else.
// The seconds a check may wait at a cross, at the least and the most.
constexpr int CheckSecondsLeast = 3;
constexpr int CheckSecondsMost = 600;

bool CheckSecondsOf(const char *text, int &seconds);
