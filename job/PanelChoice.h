#pragma once

#include "ApplyProblem.h"
#include "input/XIRequests.h"

// The touch panel among `devices`: the only one, or the one `wanted` names
// (nullptr for none). Where there is none to use, `problem` says why,
// naming the candidates, or the xinput command that makes a disabled or
// floating panel usable.
const InputDevice *ChoosePanel(const DeviceList &devices, const char *wanted,
                               ApplyProblem &problem);
