#pragma once

// A whole touch on the panel, in its raw units: where the finger was when
// it lifted (the last position the panel reported while it was down), and
// when it went down and when it lifted, in milliseconds of the monotonic
// clock.
struct RawTouch {
    int x, y;
    long downMs, upMs;
};

// The panel as one frame of its events leaves it: the kernel reports a
// touch's key and position together, and a frame is whole only at its end.
struct PanelFrame {
    bool touching; // a finger is down
    int x, y;      // where it is, or where it was last
    long ms;       // when the frame was reported
};

// What the frames have said so far of the finger that is down.
struct TouchProgress {
    bool down;    // a finger is down
    bool counted; // its lift ends a touch: it was not forgotten
    int x, y;     // where it is
    long downMs;  // when it went down
};

// Takes the next frame; true, with `touch` filled, where the frame ends a
// touch.
bool TouchEndedBy(TouchProgress &progress, const PanelFrame &frame, RawTouch &touch);

// Forgets the finger that is down: its lift ends no touch.
void ForgetTouchUnderWay(TouchProgress &progress);
