#include "TouchProgress.h"

bool TouchEndedBy(TouchProgress &progress, const PanelFrame &frame, RawTouch &touch) {
    if (!progress.down) {
        // A position with no finger down (a pen hovering, say) is no touch.
        if (frame.touching)
            progress = {true, true, frame.x, frame.y, frame.ms};
        return false;
    }
    // The frame that lifts the finger may move it too: after SYN_DROPPED,
    // the device's state comes as one frame, the lift and where it lifted.
    progress.x = frame.x;
    progress.y = frame.y;
    if (frame.touching)
        return false;
    progress.down = false;
    if (!progress.counted)
        return false;
    touch = {progress.x, progress.y, progress.downMs, frame.ms};
    return true;
}

void ForgetTouchUnderWay(TouchProgress &progress) {
    progress.counted = false;
}
