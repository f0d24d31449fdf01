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

// The environment that stops zelcal's monotonic clock the first time it is
// read: a screen it shows for some seconds then stays until a touch, a
// click or a key dismisses it, however slowly a test looks.
std::string FrozenClock();

// The session user's home, where an autostart entry goes.
std::string ZelcalUserHome();

// The test's users.
const PolkitUsers &ZelcalUsers();

// What of a display the root part zelcal started has in its environment,
// as the kernel has it: "none", else its DISPLAY and XAUTHORITY; "no root
// part runs" where none does.
std::string RootPartsDisplay();

// The testbed of the mocked devices the root part zelcal started sees, as
// its environment names it: "none", or "no root part runs".
std::string RootPartsTestbed();

// How many times polkit asked for the password.
int PasswordPrompts(RunningProgram &zelcal);
