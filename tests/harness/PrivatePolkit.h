#pragma once

#include <string>
#include <vector>

// A real polkitd on a system bus of the test program's own, in the mount
// namespace the mocked touchscreens made for it (see EnterMockedInputWorld),
// reading the project's policy among the machine's, with two users of the
// test's own: the session's user, who is no administrator, and the
// administrator whose password polkit asks for, in the administrators'
// group. The project's rules file is among the machine's rules. The machine's own bus,
// /etc and /usr are left as they were. Without logind, polkit sees no
// session: the policy's allow_any decides.
struct PolkitUsers {
    std::string user;          // the session's user
    std::string admin;         // the one polkit asks the password of
    std::string adminPassword; // the right answer
};

// Starts it, once per program, and writes what pkexec runs as zelcal's part
// that runs as root: the sandbox's zelcal, under `environment` (umockdev's
// for the root part, RootPartInputEnvironment, which pkexec takes away).
// Aborts the program, saying why, where it cannot.
const PolkitUsers &StartPrivatePolkit(const std::vector<std::string> &environment);

// The same polkitd, once per program, for an install staged in `stage` (a
// DESTDIR): its /usr/share/polkit-1/actions and rules.d stand in for the
// machine's, a folder it lacks standing in empty, beside the rule in
// /etc/polkit-1/rules.d that makes the test's admin an administrator.
// Returns once polkitd is on the bus, whatever it found.
const PolkitUsers &StartPolkitOverInstall(const std::string &stage);

// What `pkaction --verbose --action-id ID` says, as polkit reads the policy.
std::string PolkitAction(const std::string &id);

// What polkitd has said since it started.
std::string PolkitLog();

// Where no logind runs, polkit sees no session: every subject is neither
// local nor active. A rule of the tests', read before every other, stands
// in for logind and makes every subject `local` and `active` as given,
// until called again with `standIn` false; waits until polkitd has read the
// rules again.
void StandInForLogind(bool standIn, bool local = false, bool active = false);

// A folder of the session's user's own, for its runtime folder and home.
std::string UserFolder(const std::string &name);
