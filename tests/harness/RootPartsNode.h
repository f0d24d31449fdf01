#pragma once

#include "EvdevAnswers.h"

#include <ctime>
#include <linux/input.h>
#include <mutex>
#include <umockdev.h>
#include <vector>

// The root part's node of a mocked touchscreen. umockdev presents a device
// node as a pseudo-terminal: two processes that open the same node share
// its events, each read taking them from the other, where the kernel gives
// every reader its own copy. zelcal's root part reads the panel beside the
// X server or the compositor, so it is given a testbed of its own, holding
// the same devices under the same names, to which every event is written
// too. Its node answers as the kernel does where the session's testbed
// answers from a fixed record: the device's state as the events left it
// (what libevdev reads again after SYN_DROPPED), the reader's choice of
// clock, a grab (which takes the events from the X server and the
// compositor until the reader lets go), and events only from the moment it
// is opened. It has one reader of events at a time, as the terminal gives
// each read to one.
struct MockedDevice {
    std::mutex lock; // the testbed's worker answers the reader's ioctls meanwhile
    TouchscreenModel model;
    EvdevState state;
    int nextTracking = 0; // the next multi-touch tracking id
    int master = -1;      // where the root part's copy is written
    const void *grabbedBy = nullptr;
    clockid_t clock = CLOCK_REALTIME; // the kernel's, until a reader asks for another
    bool dropping = false;            // the root part's copy is being lost
};

// Answers the ioctls on `node` of the root part's testbed as the kernel
// would, before the node is there.
void AnswerForTheRootPart(UMockdevTestbed *testbed, const std::string &node, MockedDevice &device);

// Takes the node's terminal, once it is there, for the root part's copy of
// the events.
void WriteForTheRootPart(UMockdevTestbed *testbed, const std::string &node, MockedDevice &device);

// Writes the root part's copy of a frame of events, stamped with its
// reader's clock; with `device.lock` held. While the reader does not read,
// the kernel's buffer for it runs over: it then reads SYN_DROPPED in place
// of everything it had not read, and the newest event.
void WriteRootPartsCopy(MockedDevice &device, std::vector<input_event> events);

// What its reader has not read yet is lost: SYN_DROPPED and the frame's end
// in its place; with `device.lock` held.
void LoseRootPartsUnread(MockedDevice &device);

// Whether a process holds the root part's node open now; with
// `device.lock` held.
bool RootPartsNodeHeld(const MockedDevice &device);

// Unplugged: its reader's reads end, as the kernel ends an open node's once
// its device goes (umockdev keeps the terminal open).
void HangUpRootPartsNode(MockedDevice &device);
