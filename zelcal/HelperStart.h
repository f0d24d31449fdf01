#pragma once

#include "HelperLink.h"
#include "job/ApplyOptions.h"

#include <cstddef>

// zelcal's root part started once, through pkexec where zelcal is not
// root, with polkit's text agent on zelcal's terminal where it has one and
// no other agent answers.
enum class HelperStart {
    Ready,    // it answered "ready"
    NoPolkit, // no pkexec here
    NoAgent,  // no polkit agent to ask for the password
    Refused,  // authentication refused or cancelled
    Failed,   // it started and could not go on; `said` says why
};
HelperStart StartHelper(const ApplyOptions &options, HelperLink &link, char *said,
                        std::size_t size);
