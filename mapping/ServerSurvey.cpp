#include "ServerSurvey.h"

#include "MappingRecord.h"
#include "layout/RandRRequests.h"
#include "xwire/CoreRequests.h"
#include "xwire/RequestBatch.h"

#include <X11/Xatom.h>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char *MatrixName = "Coordinate Transformation Matrix";
constexpr const char *LibinputMatrixName = "libinput Calibration Matrix";

} // namespace

void LearnServer(Display *d, const SurveyRequest &request, ServerSurvey &survey) {
    StartBatch(d);
    int randr = AskExtension(d, "RANDR");
    int xinput = AskExtension(d, "XInputExtension");
    int xwayland = AskExtension(d, "XWAYLAND");
    int monitorRecord = -1, panelRecord = -1;
    // Made if need be, so that the record's first coming is heard of too.
    if (request.program) {
        RecordName names = RecordNamesOf(request.program);
        monitorRecord = AskAtom(d, names.monitor, false);
        panelRecord = AskAtom(d, names.panel, false);
    }
    int matrix = AskAtom(d, MatrixName, true);
    int libinput = AskAtom(d, LibinputMatrixName, true);
    int xtest = AskAtom(d, "XTEST Device", true);
    FinishBatch(d);
    ExtensionAnswer r = ReadExtension(randr);
    survey.randr = {r.present, r.opcode, r.firstEvent};
    ExtensionAnswer x = ReadExtension(xinput);
    survey.xinput = x.present ? x.opcode : 0;
    survey.xwaylandExtension = ReadExtension(xwayland).present;
    survey.monitorRecord = monitorRecord >= 0 ? ReadAtom(monitorRecord) : None;
    survey.panelRecord = panelRecord >= 0 ? ReadAtom(panelRecord) : None;
    survey.matrixProperty = ReadAtom(matrix);
    survey.libinputProperty = ReadAtom(libinput);
    survey.xtestProperty = ReadAtom(xtest);
    survey.started = true;
}

namespace {

// The asks of the second round trip.
struct Second {
    int version = -1, monitors = -1, primary = -1, resources = -1, geometry = -1;
    int monitorRecord = -1, panelRecord = -1, xiVersion = -1, devices = -1;
    int libinputProperty = -1;
};

// The asks of the third.
struct Third {
    int *names = nullptr;    // one a monitor
    int *outputs = nullptr;  // one an output
    int *crtcs = nullptr;    // one a CRTC
    int *xtest = nullptr;    // one a device, -1 where not asked
    int *matrices = nullptr; // likewise
    int *libinput = nullptr; // likewise
};

bool MonitorNamed(const ScreenLayout &layout, const char *name) {
    for (int i = 0; i < layout.monitorCount; ++i)
        if (std::strcmp(layout.monitors[i].name, name) == 0)
            return true;
    return false;
}

int *Indices(int count) {
    auto *indices = static_cast<int *>(std::malloc(sizeof(int) * (count ? count : 1)));
    if (!indices)
        std::abort();
    for (int i = 0; i < count; ++i)
        indices[i] = -1;
    return indices;
}

void FreeThird(Third &third) {
    std::free(third.names);
    std::free(third.outputs);
    std::free(third.crtcs);
    std::free(third.xtest);
    std::free(third.matrices);
    std::free(third.libinput);
}

// A matrix property as the server holds it: nine 32-bit floats.
bool NineFloats(const DevicePropertyAnswer &answer, float (&matrix)[9]) {
    if (answer.type == None || answer.format != 32 || answer.items != 9)
        return false;
    std::memcpy(matrix, answer.data, sizeof matrix);
    return true;
}

// Xwayland before 23.1 tells itself by what it calls its outputs,
// XWAYLAND0, XWAYLAND1, ...: names no other server gives them, and no user
// or device chooses.
bool NamesItsOutputsAsXwayland(const ScreenLayout &layout) {
    for (int i = 0; i < layout.outputCount; ++i)
        if (std::strncmp(layout.outputs[i].name, "XWAYLAND", 8) == 0)
            return true;
    return false;
}

void ReadRecords(const Second &second, ServerSurvey &survey) {
    ScreenLayout &layout = survey.layout;
    layout.recorded[0] = '\0';
    survey.recordedPanel = -1;
    if (second.monitorRecord >= 0) {
        PropertyAnswer monitor = ReadProperty(second.monitorRecord);
        if (monitor.type == XA_STRING && monitor.format == 8 && monitor.bytesAfter == 0 &&
            monitor.items < sizeof layout.recorded) {
            std::memcpy(layout.recorded, monitor.data, monitor.items);
            layout.recorded[monitor.items] = '\0';
        }
    }
    if (second.panelRecord >= 0) {
        PropertyAnswer panel = ReadProperty(second.panelRecord);
        if (panel.type == XA_INTEGER && panel.format == 32 && panel.items == 1) {
            unsigned int id;
            std::memcpy(&id, panel.data, sizeof id);
            survey.recordedPanel = static_cast<int>(id);
        }
    }
}

} // namespace

void SurveyServer(Display *d, const SurveyRequest &request, ServerSurvey &survey) {
    // Learnt again where a program is named only now (the panel was looked
    // at first, to tell which program fits it): its records' names with it.
    if (!survey.started || (request.program && survey.monitorRecord == None))
        LearnServer(d, request, survey);
    const int randr = survey.randr.present ? survey.randr.opcode : 0;
    const bool devices = request.devices && survey.xinput;

    Second second;
    StartBatch(d);
    if (randr) {
        second.version = AskRandRVersion(d, randr);
        // Asked at once: where the server knows no monitors, the error is
        // the answer.
        second.monitors = AskMonitors(d, randr);
        second.primary = AskPrimaryOutput(d, randr);
        second.resources = AskScreenResources(d, randr);
    }
    second.geometry = AskGeometry(d, RootWindow(d, 0));
    if (survey.monitorRecord != None)
        second.monitorRecord = AskProperty(d, RootWindow(d, 0), survey.monitorRecord, 64);
    if (survey.panelRecord != None)
        second.panelRecord = AskProperty(d, RootWindow(d, 0), survey.panelRecord, 1);
    if (devices) {
        second.xiVersion = AskXIVersion(d, survey.xinput);
        second.devices = AskDevices(d, survey.xinput);
        // Made by the driver with its first device, which may come after
        // the connection: a watcher started before the panel must not miss
        // it.
        if (survey.libinputProperty == None)
            second.libinputProperty = AskAtom(d, LibinputMatrixName, true);
    }
    FinishBatch(d);
    if (second.libinputProperty >= 0)
        survey.libinputProperty = ReadAtom(second.libinputProperty);

    ScreenLayout &layout = survey.layout;
    Screen *screen = ScreenOfDisplay(d, 0);
    layout.screenWidth = screen->width;
    layout.screenHeight = screen->height;
    ReadGeometry(second.geometry, layout.screenWidth, layout.screenHeight);
    // Xlib's own record of the size, which nothing else keeps up to date
    // without libXrandr.
    screen->width = layout.screenWidth;
    screen->height = layout.screenHeight;
    if (randr && ReadKnowsMonitors(second.version))
        ReadMonitors(second.monitors, layout);
    else
        ReadMonitors(-1, layout);
    layout.primaryOutput = randr ? ReadPrimaryOutput(second.primary) : 0;
    if (!randr || !ReadScreenResources(second.resources, layout))
        ReadScreenResources(-1, layout);
    ReadRecords(second, survey);
    FreeDeviceList(survey.devices);
    if (devices && ReadXIVersion(second.xiVersion))
        ReadDevices(second.devices, survey.devices);

    // What those answers lead to.
    const DeviceList &list = survey.devices;
    bool mayHavePanel = false;
    for (int i = 0; i < list.count; ++i)
        mayHavePanel = mayHavePanel || DeviceMayBePanel(list, i);
    const bool names = request.names || layout.monitorCount >= 2 || layout.recorded[0];
    // The CRTCs tell the monitors' orientation and the outputs' places; the
    // outputs' names are asked for only where a name may be an output's.
    const bool crtcs = request.outputs || layout.recorded[0] || mayHavePanel;
    // Where a panel may be, the outputs' names tell an older Xwayland,
    // which has no extension of its own to tell it by.
    const bool outputNames = request.outputs || (mayHavePanel && !survey.xwaylandExtension);
    Third third;
    third.names = Indices(layout.monitorCount > 0 ? layout.monitorCount : 0);
    third.outputs = Indices(layout.outputCount);
    third.crtcs = Indices(layout.crtcCount);
    third.xtest = Indices(list.count);
    third.matrices = Indices(list.count);
    third.libinput = Indices(list.count);
    StartBatch(d);
    for (int i = 0; names && i < layout.monitorCount; ++i)
        third.names[i] = AskAtomName(d, layout.monitors[i].nameAtom);
    for (int i = 0; outputNames && randr && i < layout.outputCount; ++i)
        third.outputs[i] = AskOutputInfo(d, randr, layout.outputs[i].id);
    for (int i = 0; crtcs && randr && i < layout.crtcCount; ++i)
        third.crtcs[i] = AskCrtcInfo(d, randr, layout.crtcs[i].id);
    for (int i = 0; i < list.count; ++i) {
        if (!DeviceMayBePanel(list, i))
            continue;
        if (survey.xtestProperty != None)
            third.xtest[i] =
                AskDeviceProperty(d, survey.xinput, list.devices[i].id, survey.xtestProperty, 0);
        if (survey.matrixProperty != None)
            third.matrices[i] =
                AskDeviceProperty(d, survey.xinput, list.devices[i].id, survey.matrixProperty, 9);
        if (survey.libinputProperty != None)
            third.libinput[i] =
                AskDeviceProperty(d, survey.xinput, list.devices[i].id, survey.libinputProperty, 9);
    }
    FinishBatch(d);

    layout.namesKnown = names;
    for (int i = 0; names && i < layout.monitorCount; ++i)
        ReadAtomName(third.names[i], layout.monitors[i].name, sizeof layout.monitors[i].name);
    if (crtcs) {
        for (int i = 0; i < layout.outputCount; ++i)
            layout.outputs[i].crtc = 0;
        for (int i = 0; i < layout.crtcCount; ++i)
            ReadCrtcInfo(third.crtcs[i], layout.crtcs[i], layout);
        for (int i = 0; outputNames && i < layout.outputCount; ++i)
            ReadOutputInfo(third.outputs[i], layout.outputs[i]);
    } else {
        layout.outputCount = layout.crtcCount = 0;
    }
    for (int i = 0; i < list.count; ++i) {
        if (!DeviceMayBePanel(list, i))
            continue;
        InputDevice &device = list.devices[i];
        bool xtest = third.xtest[i] >= 0 && ReadDeviceProperty(third.xtest[i]).type != None;
        device.state = PanelStateOf(list.uses[i], list.enabled[i], list.absoluteXY[i], xtest);
        DevicePropertyAnswer matrix = third.matrices[i] >= 0
                                          ? ReadDeviceProperty(third.matrices[i])
                                          : DevicePropertyAnswer{None, 0, 0, nullptr};
        device.hasMatrix = NineFloats(matrix, device.matrix);
        DevicePropertyAnswer libinput = third.libinput[i] >= 0
                                            ? ReadDeviceProperty(third.libinput[i])
                                            : DevicePropertyAnswer{None, 0, 0, nullptr};
        device.hasLibinputMatrix = NineFloats(libinput, device.libinputMatrix);
    }
    FreeThird(third);
    survey.xwayland = survey.xwaylandExtension || NamesItsOutputsAsXwayland(layout);

    // A record that names no monitor may name an output, part of one of the
    // user's monitors: its name is looked up then, one more round trip.
    if (crtcs && randr && !outputNames && layout.recorded[0] &&
        !MonitorNamed(layout, layout.recorded)) {
        int *asked = Indices(layout.outputCount);
        StartBatch(d);
        for (int i = 0; i < layout.outputCount; ++i)
            asked[i] = AskOutputInfo(d, randr, layout.outputs[i].id);
        FinishBatch(d);
        for (int i = 0; i < layout.outputCount; ++i)
            ReadOutputInfo(asked[i], layout.outputs[i]);
        std::free(asked);
    }
}

void FreeServerSurvey(ServerSurvey &survey) {
    FreeScreenLayout(survey.layout);
    FreeDeviceList(survey.devices);
}
