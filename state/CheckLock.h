#pragma once

// The lock of a program's calibration, which whoever changes its records or
// runs a check holds: in the records' folder, in locks/, which no one but
// root may enter, so that no one else can hold it.

// Takes the lock of `program`'s calibration, making the folder where it is
// not there yet; the descriptor that holds it, to be closed to let go, or
// -1 with errno: EWOULDBLOCK where another holds it (a check runs), EACCES
// and the like where this user may not. With `wait`, waits for it instead.
int LockCalibration(const char *program, bool wait = false);

// Whether a check of `program`'s calibration runs now, as any user may ask:
// its record is there, and the process it names is.
bool CheckRunning(const char *program);

// Where a check of `program`'s calibration runs, a descriptor that poll()
// finds readable once the process its record names has ended (see
// ProcessEndFd); -1 where none runs or none can be had.
int CheckEndFd(const char *program);
