#pragma once

#include "MockedTouchscreen.h"
#include "ProgramRun.h"

#include <string>
#include <sys/types.h>

// A KDE session's D-Bus as far as a touchscreen's calibration goes, without
// KWin's compositor (which needs a KMS device and a login session): a
// private session bus that any user of the machine may join, and on it
// KWin 5.27's own input device for a mocked touchscreen (see
// KWinInputDevice.cpp), whose properties KWin's own code reads and writes.

struct SessionBus {
    pid_t pid = -1;
    std::string dir;     // its folder, which the bus's socket is in
    std::string address; // DBUS_SESSION_BUS_ADDRESS
};

// Starts dbus-daemon there and waits until it answers; the test's own
// DBUS_SESSION_BUS_ADDRESS is then its. False, with `why`, where it cannot.
bool StartSessionBus(SessionBus &bus, std::string &why);
void StopSessionBus(SessionBus &bus);

struct KWinDevice {
    RunningProgram program;
    std::string object; // /org/kde/KWin/InputDevice/eventN
};

// KWin's device for `panel`, as KWin adds it, on the bus, waited for until
// it holds the name org.kde.KWin. False, with `why` (what it said), where it
// does not come.
bool StartKWinDevice(const MockedTouchscreen &panel, KWinDevice &device, std::string &why);
// Gone, as KWin's device goes with its panel.
void StopKWinDevice(KWinDevice &device);

// Waits until libinput's matrix, as the device says it last, is `wanted`
// ("a b c d e f", as %g writes them); false if it never was.
bool WaitForLibinputMatrix(KWinDevice &device, const std::string &wanted);
// What it said last; empty before it said anything.
std::string LibinputMatrix(KWinDevice &device);

// busctl --user with these arguments, as the test's own: what it printed,
// and whether it succeeded.
std::string Busctl(const std::vector<std::string> &arguments, bool *succeeded = nullptr);
