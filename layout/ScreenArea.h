#pragma once

// A rectangle of screen 0, in screen pixels.
struct ScreenArea {
    int x, y;
    int width, height;
};
