/*
 * Decides which rectangle of the screen the calibration uses, by arithmetic alone, without asking
 * the server. ChooseCalibrationArea returns at the first rule that applies, and a monitor has to
 * pass IsCandidate before it can win. The reason travels with the area, and AreaReasonText puts it
 * into words for the user.
 */
#include "CalibrationArea.h"

bool IsCandidate(const ScreenArea &area, int screenWidth, int screenHeight) {
    // An area may touch the screen's edge: 800 wide at x 1024 ends at 1824 and still fits a screen
    // 1824 wide.
    return area.width >= SmallestArea && area.height >= SmallestArea && area.x >= 0 &&
           area.y >= 0 && area.x + area.width <= screenWidth &&
           area.y + area.height <= screenHeight;
}

const char *AreaReasonText(AreaReason reason) {
    switch (reason) {
    case AreaReason::Asked:
        return "the one asked for with --output";
    case AreaReason::Recorded:
        return "the monitor zelcal-apply mapped the panel onto";
    case AreaReason::Primary:
        return "the primary monitor";
    case AreaReason::PrimaryOutput:
        return "the monitor of the primary output";
    case AreaReason::OnlyCandidate:
        return "the only monitor that lies wholly inside the screen";
    case AreaReason::NoCandidate:
        return "no monitor lies wholly inside the screen";
    case AreaReason::NoMonitors:
        return "the server tells of no monitor";
    case AreaReason::Refused:
        break;
    }
    return "none chosen";
}

AreaChoice ChooseCalibrationArea(const MonitorPlace *monitors, int count, int screenWidth,
                                 int screenHeight, int recordedMonitor,
                                 const ScreenArea *recordedOutput) {
    const ScreenArea whole{0, 0, screenWidth, screenHeight};
    if (count <= 0)
        return {AreaReason::NoMonitors, -1, whole};
    auto candidate = [&](int i) {
        return IsCandidate(monitors[i].area, screenWidth, screenHeight);
    };

    if (recordedMonitor >= 0 && recordedMonitor < count && candidate(recordedMonitor))
        return {AreaReason::Recorded, recordedMonitor, monitors[recordedMonitor].area};
    // Looked at only where no monitor index was given: a recorded monitor that is no candidate
    // leads on to the rules below, not to this output.
    if (recordedMonitor < 0 && recordedOutput &&
        IsCandidate(*recordedOutput, screenWidth, screenHeight))
        return {AreaReason::Recorded, -1, *recordedOutput};

    int flagged = -1, holding = -1, only = -1, candidates = 0;
    for (int i = 0; i < count; ++i) {
        if (!candidate(i))
            continue;
        // Mirrored monitors show the same rectangle: one candidate.
        bool mirrored = false;
        // Only earlier candidates are compared, so the first of a mirrored set is the one counted:
        // monitors 0 and 1 both at 1920x1080+0+0 give `candidates` 1 and `only` 0.
        for (int j = 0; j < i && !mirrored; ++j)
            mirrored = candidate(j) && SameArea(monitors[j].area, monitors[i].area);
        if (!mirrored) {
            ++candidates;
            only = i;
        }
        // Kept outside the mirror test, since the flag may sit on the second of two mirrored
        // monitors. The first one flagged wins.
        if (monitors[i].primary && flagged < 0)
            flagged = i;
        if (monitors[i].holdsPrimaryOutput && holding < 0)
            holding = i;
    }
    if (flagged >= 0)
        return {AreaReason::Primary, flagged, monitors[flagged].area};
    // A primary flag on a monitor that cannot be the area (one split off,
    // or left outside the screen) tells nothing; the primary output still
    // does.
    if (holding >= 0)
        return {AreaReason::PrimaryOutput, holding, monitors[holding].area};
    if (candidates == 1)
        return {AreaReason::OnlyCandidate, only, monitors[only].area};
    if (candidates == 0)
        return {AreaReason::NoCandidate, -1, whole};
    // The rectangle is only a filler here; callers must look at the reason before using it.
    return {AreaReason::Refused, -1, whole};
}

bool InsideArea(const ScreenArea &area, int x, int y) {
    // The right and bottom edges lie outside: 800 wide at x 1024 takes in 1024 to 1823.
    return x >= area.x && y >= area.y && x - area.x < area.width && y - area.y < area.height;
}

bool SameArea(const ScreenArea &a, const ScreenArea &b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
