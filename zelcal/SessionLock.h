#pragma once

// One zelcal at a time for this user: a lock in a folder of the user's own
// ($XDG_RUNTIME_DIR, else /run/user/UID, else ~/.cache), held until the
// process ends, however it ends. Its descriptor, or -1 with errno: EWOULDBLOCK where another zelcal
// holds it.
int TakeSessionLock();
