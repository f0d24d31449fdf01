#pragma once

// The check's countdown as a command line gives it, "15": whole seconds from
// 3 (time to reach the panel) to 600. False for anything else.
bool CheckSecondsOf(const char *text, int &seconds);
