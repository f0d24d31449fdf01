#pragma once

#include "harness/PrivatePolkit.h"
#include "harness/ProgramRun.h"

#include <string>
#include <vector>

// zelcal, the tests' build, started as the session's user would start it
// from a terminal: as that user, with a runtime folder and a home of its
// own, on `display`, at a terminal where the typist answers polkit's
// password prompt with `password` (empty: no terminal, as from a menu with
// no polkit agent). polkit runs for real (see StartPrivatePolkit).
RunningProgram StartZelcalAsUser(const std::string &display, const std::string &password,
                                 const std::vector<std::string> &arguments = {},
                                 const std::vector<std::string> &environment = {});

// The session user's home, where an autostart entry goes.
std::string ZelcalUserHome();

// The test's users.
const PolkitUsers &ZelcalUsers();

// How many times polkit asked for the password.
int PasswordPrompts(RunningProgram &zelcal);
