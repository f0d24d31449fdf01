#pragma once

// What kept one application from taking effect, as the one line that says
// so. A one-shot run prints it and ends with status 1; the watcher prints
// it when it differs from the last, and waits.
struct ApplyProblem {
    char text[8192];
    // It cannot pass while the server runs (it is Xwayland, say): a watcher
    // ends on it too.
    bool lasting = false;
};

// Puts the line in `problem`; returns false, for `return Refuse(...)` from a
// step that failed.
__attribute__((format(printf, 2, 3))) bool Refuse(ApplyProblem &problem, const char *format, ...);
