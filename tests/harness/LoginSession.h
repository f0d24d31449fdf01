#pragma once

#include <string>

// A login session as systemd-logind records it, for polkit to read where no
// logind runs: the session's and its user's records in /run/systemd (the
// test program's own /run, see EnterRunOfItsOwn), and a cgroup named as
// logind names a session's scope, which is how polkit finds the session of
// a process. Nothing of it is left once the process in it has ended.
struct LoginSession {
    std::string user;
    bool local;  // on a seat, at the machine; else remote, as over ssh
    bool active; // in the foreground; else in the background
};

// What pkcheck says of `action` for a process of the session's user's own
// in `session`: "status N\n", then its words.
std::string PkcheckInSession(const std::string &action, const LoginSession &session);
