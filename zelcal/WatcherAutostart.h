#pragma once

#include "job/ApplyOptions.h"

#include <cstddef>

// On X, where the user asks for it: zelcal-apply --watch started with every
// session of this user, for the program, panel and monitor calibrated, by
// an entry in the user's autostart folder ($XDG_CONFIG_HOME/autostart, or
// ~/.config/autostart), "zelcal-apply-watch.desktop". 0, or the errno that
// kept it from being written; `path` says where.
int WriteWatcherAutostart(const ApplyOptions &options, char *path, std::size_t size);
