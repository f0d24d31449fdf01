#include "MonitorQuery.h"

XRRMonitorInfo *ActiveMonitors(Display *d, int &count) {
    count = 0;
    int event, error, major = 0, minor = 0;
    // Asking for monitors of a server that does not know them would be an
    // error, and these programs leave errors to Xlib, which ends them.
    if (!XRRQueryExtension(d, &event, &error) || !XRRQueryVersion(d, &major, &minor) ||
        (major == 1 && minor < 5) || major < 1)
        return nullptr;
    XRRMonitorInfo *monitors = XRRGetMonitors(d, RootWindow(d, 0), True, &count);
    if (!monitors)
        count = 0;
    return monitors;
}

int MonitorGeometries(const XRRMonitorInfo *monitors, int count, MonitorGeometry *geometries,
                      int max) {
    int listed = 0;
    for (int i = 0; i < count && listed < max; ++i) {
        const XRRMonitorInfo &m = monitors[i];
        geometries[listed++] = {{m.x, m.y, m.width, m.height}, m.primary != 0};
    }
    return listed;
}

ScreenArea QueryCalibrationArea(Display *d) {
    Screen *screen = ScreenOfDisplay(d, 0);
    int count = 0;
    XRRMonitorInfo *monitors = ActiveMonitors(d, count);
    // Far more monitors than any screen has.
    MonitorGeometry geometries[64];
    int listed = MonitorGeometries(monitors, count, geometries, 64);
    if (monitors)
        XRRFreeMonitors(monitors);
    ScreenArea area;
    ChooseCalibrationArea(geometries, listed, screen->width, screen->height, area);
    return area;
}
