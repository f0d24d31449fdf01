#pragma once

#include "job/ApplyOptions.h"

// The part of zelcal that runs as root (through pkexec, asked for once), for
// what only root may do: the calibration program writing its data file, the
// application of a new calibration where a restart forgets it, keeping it
// (the xorg.conf.d file, the rule in /etc) or putting the previous one back.
// It takes its steps one line at a time on standard input and answers each
// with one line on standard output, "ok ..." or "fail <why>":
//   ready <program> (said once, unasked, when it has the lock and put back
//                    what a check that ended early left, which follows; or
//                    "fail <why>"); the program named, or the one the
//                    panel's range fits (see FittingProgram)
//   assume          the data file's calibration, as confirmed, in effect
//   calibrate       the program run, its data file's flag 1 set to 0 first;
//                   answered "ok <status> <what it said>"
//   begin           the new calibration in effect for its check; answered
//                   "ok <x> <y> <width> <height> <panel> <replug>", the
//                   check's area, device (-1: any touch device) and whether
//                   the user is to replug;
//                   "ok same" where the calibration is the one in effect
//   keep            kept for good
//   refuse <outcome> <dx> <dy> <cross>
//                   the previous calibration back (see CheckOutcome)
//   end             done
// Where its input ends otherwise (zelcal killed), it puts back the previous
// calibration and whatever data file a calibration was writing. Ends the
// program.
[[noreturn]] void ServeAsRoot(const ApplyOptions &asked);
