#pragma once

// One zelcal at a time for this user: a lock in the user's runtime folder
// ($XDG_RUNTIME_DIR, else /tmp), held until the process ends, however it
// ends. Its descriptor, or -1 with errno: EWOULDBLOCK where another zelcal
// holds it.
int TakeSessionLock();
