#pragma once

#include "ProcessMark.h"
#include "calib/DataFileText.h"

#include <cstddef>
#include <cstdio>
#include <optional>

// What the check keeps of the calibration before a new one: the files as
// they were, byte for byte, or that they were not there. The records are
// text, written and read here; the files in them are small (a data file, a
// udev rule, an xorg.conf.d file).
struct FileBytes {
    bool present = false;
    std::size_t size = 0;
    char bytes[16384];
};

// The stack a calibration takes effect on.
enum class Stack {
    X,    // the panel's matrix on the X server; kept in xorg.conf.d
    Udev, // the udev rule libinput reads; kept in /etc/udev/rules.d
};

// A new calibration in effect until a touch confirms it: all it takes to put
// the previous one back, after a crash too.
struct PendingCalibration {
    Stack stack = Stack::X;
    FileBytes previousData; // the data file before, as last confirmed
    FileBytes newData;      // the data file the check is about
    // What keeps a calibration across a restart, before: the xorg.conf.d
    // file, or the rule in /etc/udev/rules.d.
    FileBytes previousKept;
    // X: the panel's id and its matrix before, which a restart forgets
    // anyway; -1 for none.
    int panel = -1;
    bool hadMatrix = false;
    float previousMatrix[9] = {};
    // udev: the panel's kernel device, its folder in /sys, to be added
    // again; empty for none.
    char device[4096] = "";
    // The process whose check it is, while it runs: a user, who may not
    // take the check's lock, tells from it whether a check runs. None in a
    // record from before it was kept.
    ProcessMark holder;
    // The record of the calibration confirmed, as it was: put back as it
    // was, or removed where there was none. Not known in a record from
    // before it was kept, where the previous data file was the one
    // confirmed.
    bool recordKnown = false;
    FileBytes recorded; // not present: there was no record
};

// The record of a pending calibration, and reading it back; false for a
// record that is not one, cut short or otherwise broken.
bool WritePendingRecord(std::FILE *out, const PendingCalibration &pending);
bool ReadPendingRecord(const char *text, std::size_t length, PendingCalibration &pending);

// The record of the data file as last confirmed: its bytes, or that there
// was none.
bool WriteConfirmedRecord(std::FILE *out, const FileBytes &data);
bool ReadConfirmedRecord(const char *text, std::size_t length, FileBytes &data);

// The five numbers a data file's contents start with, as the calibration
// programs read them; none for a file with fewer, or no file.
std::optional<CalibData> CalibDataOf(const FileBytes &data);

// Whether two files' records are the very same: both there with the same
// bytes, or both none.
bool SameBytes(const FileBytes &a, const FileBytes &b);

// Whether two data files hold the same calibration: the same four numbers,
// whatever the flag and the spacing, or both none. Where either holds no
// five numbers, only the very same bytes are.
bool SameCalibration(const FileBytes &a, const FileBytes &b);
