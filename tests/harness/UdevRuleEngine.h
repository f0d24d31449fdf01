#pragma once

#include "MockedTouchscreen.h"

#include <string>

// udev's own rule engine, where no udev daemon runs: `udevadm test` on a
// mocked device, under umockdev's preload, with the rules of `rulesDir` in
// place of /etc/udev/rules.d and a /dev and /run/udev of its own (it makes
// links and records there). Returns the value the rules give the device's
// property `property`, empty where they give none. Aborts the test program
// where udevadm cannot run.
// The rules of `runRulesDir`, where given, stand in /run/udev/rules.d, which
// udev reads before /etc's.
std::string PropertyAfterRules(const MockedTouchscreen &device, const std::string &rulesDir,
                               const std::string &property, const std::string &runRulesDir = "");
// The same for /dev/input/event<number>.
std::string PropertyAfterRules(int number, const std::string &rulesDir, const std::string &property,
                               const std::string &runRulesDir = "");
