#pragma once

#include <cstddef>

// The polkit action that keeps a calibration of a panel whose touches the
// root part cannot read (a serial panel, whose touches reach the X server
// alone): no rule of the package grants it, so an administrator's password
// is asked for whatever lets zelcal start its root part without one.
constexpr const char *UnseenPanelAction = "org.zelcal.calibrate-serial-panel";

// Whether polkit grants that action to the process that started the root
// part (zelcal, which pkexec ran it for), asking its agent for the
// password; true at once where root ran it, itself or through pkexec. False,
// with why in `why`, otherwise, and where that process is gone.
bool AdministratorAsked(char *why, std::size_t size);
