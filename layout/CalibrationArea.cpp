#include "CalibrationArea.h"

int ChooseCalibrationArea(const MonitorGeometry *monitors, int count, int screenWidth,
                          int screenHeight, ScreenArea &area) {
    area = {0, 0, screenWidth, screenHeight};
    if (count < 2)
        return -1;
    for (int i = 0; i < count; ++i) {
        if (monitors[i].primary) {
            area = monitors[i].area;
            return i;
        }
    }
    return -1;
}

bool InsideArea(const ScreenArea &area, int x, int y) {
    return x >= area.x && y >= area.y && x - area.x < area.width && y - area.y < area.height;
}
