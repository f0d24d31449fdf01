#pragma once

// A rectangle of screen 0, in screen pixels.
struct ScreenArea {
    int x, y;
    int width, height;
};

// An active monitor of screen 0, as RandR describes it.
struct MonitorGeometry {
    ScreenArea area;
    bool primary;
};
