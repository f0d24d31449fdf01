#include "KeptXorgConfig.h"

#include "XorgConfigText.h"
#include "mapping/LibinputMatrixText.h"
#include "mapping/PanelMapping.h"
#include "text/PrintableText.h"
#include "text/Translation.h"

bool KeptServerMatrix(const InputDevice &panel, const Calibration &calibration,
                      const MappedMonitor &monitor, TransformationMatrix &matrix,
                      ApplyProblem &problem) {
    // One mapping for it all: placed on the monitor, calibrated, turned.
    const TransformationMatrix total =
        PanelMatrix(monitor.place, monitor.rotation, calibration.matrix);
    // xf86-input-libinput applies a calibration of libinput's own first
    // (from a udev rule, say, ours for Wayland among them): the server's
    // matrix undoes it, so that the whole mapping is the data file's, once.
    const std::optional<TransformationMatrix> server = ServerMatrixFor(panel, total);
    if (!server)
        return Refuse(problem,
                      _("libinput's own calibration of '%s' maps the panel onto a line, which no "
                        "matrix can undo; remove it (LIBINPUT_CALIBRATION_MATRIX in udev)"),
                      PrintableText(panel.name).text);
    matrix = *server;
    return true;
}

bool WriteKeptXorgConfig(std::FILE *out, const InputDevice &panel, const Calibration &calibration,
                         const MappedMonitor &monitor, const char *layout, ApplyProblem &problem) {
    TransformationMatrix matrix;
    if (!KeptServerMatrix(panel, calibration, monitor, matrix, problem))
        return false;
    char libinput[LibinputMatrixSize];
    const bool undone = panel.hasLibinputMatrix && !HoldsIdentity(panel.libinputMatrix) &&
                        FormatLibinputMatrix(MatrixOfFloats(panel.libinputMatrix), libinput);
    if (!WriteXorgConfig(out, panel.name, calibration.source, layout, matrix,
                         undone ? libinput : nullptr))
        return Refuse(problem, _("the name of '%s' cannot stand in a configuration file"),
                      PrintableText(panel.name).text);
    return true;
}
