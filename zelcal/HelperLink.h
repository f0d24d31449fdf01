#pragma once

#include "job/ApplyOptions.h"

#include <cstddef>
#include <sys/types.h>

// zelcal's line to its part that runs as root (zelcal-root-part, see
// steps/StepLine.h): started once, through pkexec where zelcal is not root,
// with polkit's text agent on zelcal's terminal where it has one and no
// other agent answers.
struct HelperLink {
    pid_t pid = -1;
    int in = -1;  // its standard input: the steps
    int out = -1; // its standard output: the answers
};

// How starting it went.
enum class HelperStart {
    Ready,    // it answered "ready"
    NoPolkit, // no pkexec here
    NoAgent,  // no polkit agent to ask for the password
    Refused,  // authentication refused or cancelled
    Failed,   // it started and could not go on; `said` says why
};
HelperStart StartHelper(const ApplyOptions &options, HelperLink &link, char *said,
                        std::size_t size);

// Sends one step and reads its answer's line, without its line break;
// false where the helper ended instead.
bool Send(HelperLink &link, const char *step, char *answer, std::size_t size);

// Says "end", and waits for it.
void EndHelper(HelperLink &link);
