#include "MappingInUse.h"

#include "CalibrationScreen.h"
#include "ExitStatus.h"
#include "calib/CalibrationRange.h"
#include "layout/AreaQuery.h"
#include "mapping/PanelMapping.h"
#include "mapping/ServerSurvey.h"
#include "text/PrintableText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

ScreenArea calibrationArea{0, 0, 0, 0};

namespace {

ServerSurvey survey{};

SurveyRequest Asked() {
    SurveyRequest request;
    request.program = calibrationProfile->programName;
    request.devices = true;
    return request;
}

// The area the rule gives now; a refusal ends the run.
CalibrationPlace TakeArea() {
    AreaRequest request;
    request.followRecord = true;
    CalibrationPlace place = FindCalibrationArea(survey.layout, request);
    char text[4096];
    if (place.found != AreaFound::Chosen) {
        RefusalText(place, calibrationProfile->programName, survey.xwayland, text, sizeof text);
        std::fprintf(stderr, "%s: %s\n", calibrationCaller, text);
        std::exit(ExitFailure);
    }
    // Where touches on the touch monitor seem to do nothing, this says the
    // crosses are elsewhere.
    if (!SameArea(place.area, calibrationArea) && place.monitors > 1) {
        DescribeArea(place, text, sizeof text);
        std::fprintf(stderr, "%s: calibrating on %s, %s\n", calibrationCaller, text,
                     AreaReasonText(place.reason));
    }
    calibrationArea = place.area;
    return place;
}

// Whether the panel's whole mapping, libinput's calibration and the
// server's matrix, is the one zelcal-apply makes for the data file.
Mapping MappingOf(const CalibrationPlace &place, const InputDevice &panel,
                  const std::optional<CalibData> &data) {
    // A file with the flag 1 is not written: nothing to get wrong.
    if (data && (*data)[4] == 1)
        return Mapping::Unknown;
    CalibrationRange range{};
    if (data)
        range = RangeOf(*data);
    std::optional<TransformationMatrix> calibration =
        MatrixForCalibration(*calibrationProfile, data ? &range : nullptr);
    // zelcal-apply sets nothing for a range this narrow, and the run ends
    // refusing it.
    if (!calibration || (data && RangeTooNarrow(*calibrationProfile, range)))
        return Mapping::Unknown;
    TransformationMatrix matrix =
        PanelMatrix(place, AreaRotation(survey.layout, place), *calibration);
    // What matters is where a touch lands: a mapping within a pixel of the
    // assumed one everywhere on the area calibrates as well as it does.
    return LandsAlike(place, matrix, MappingInEffect(panel)) ? Mapping::Assumed : Mapping::Other;
}

} // namespace

void StartLooking(Display *d) {
    LearnServer(d, Asked(), survey);
    WatchLayoutChanges(d, survey.randr, PropertyChangeMask);
    if (survey.xinput)
        HearDeviceChanges(d, survey.xinput);
}

Look LookAtMapping(Display *d, const std::optional<CalibData> &data) {
    SurveyServer(d, Asked(), survey);
    const CalibrationPlace place = TakeArea();
    const DeviceList &devices = survey.devices;
    const int index = MeasuredPanel(devices.devices, devices.count, survey.recordedPanel);

    Look look{};
    Measure &measure = look.measure;
    measure.screenWidth = survey.layout.screenWidth;
    measure.screenHeight = survey.layout.screenHeight;
    measure.area = place.area;
    measure.panel = -1;
    measure.data = data;
    look.mapping = Mapping::Unknown;
    // Under Xwayland the compositor owns the panel: its mapping is not to be
    // read here.
    if (index >= 0 && !survey.xwayland) {
        const InputDevice &panel = devices.devices[index];
        measure.panel = panel.id;
        measure.hasMatrix = panel.hasMatrix;
        std::memcpy(measure.matrix, panel.matrix, sizeof measure.matrix);
        measure.hasLibinputMatrix = panel.hasLibinputMatrix;
        std::memcpy(measure.libinputMatrix, panel.libinputMatrix, sizeof measure.libinputMatrix);
        look.mapping = MappingOf(place, panel, data);
        std::snprintf(look.panel, sizeof look.panel, "%s", PrintableText(panel.name).text);
        int panels = 0;
        for (int i = 0; i < devices.count; ++i)
            panels += devices.devices[i].state == InputDevice::Panel;
        look.severalPanels = panels > 1;
    }
    return look;
}

bool SameMeasure(const Measure &a, const Measure &b) {
    return a.screenWidth == b.screenWidth && a.screenHeight == b.screenHeight &&
           SameArea(a.area, b.area) && a.panel == b.panel && a.hasMatrix == b.hasMatrix &&
           std::memcmp(a.matrix, b.matrix, sizeof a.matrix) == 0 &&
           a.hasLibinputMatrix == b.hasLibinputMatrix &&
           std::memcmp(a.libinputMatrix, b.libinputMatrix, sizeof a.libinputMatrix) == 0 &&
           a.data == b.data;
}

bool IsMappingChange(const XEvent &event) {
    const Atom records[] = {survey.monitorRecord, survey.panelRecord};
    return IsLayoutChange(survey.randr, event, RootWindow(event.xany.display, 0), records, 2) ||
           (survey.xinput && IsDeviceChange(event, survey.xinput));
}

void DrainMappingChanges(Display *d) {
    XEvent event;
    while (XCheckIfEvent(
        d, &event, [](Display *, XEvent *e, XPointer) -> Bool { return IsMappingChange(*e); },
        nullptr)) {
    }
}

void SayOtherMapping(const Look &look, bool waiting) {
    char command[1100];
    if (look.severalPanels)
        std::snprintf(command, sizeof command, "zelcal-apply --device %d %s", look.measure.panel,
                      calibrationProfile->programName);
    else
        std::snprintf(command, sizeof command, "zelcal-apply %s", calibrationProfile->programName);
    if (waiting)
        std::fprintf(stderr,
                     "%s: '%s' is no longer mapped as %s assumes, and a touch now would be "
                     "measured wrong; waiting for: %s\n",
                     calibrationCaller, look.panel, calibrationDataPath, command);
    else
        std::fprintf(stderr,
                     "%s: '%s' is not mapped as %s assumes, and the calibration would be wrong; "
                     "put that mapping in effect first with: %s\n",
                     calibrationCaller, look.panel, calibrationDataPath, command);
}
