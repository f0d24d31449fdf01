/*
 * Foretells the root part's choice of program from the option given, else from which data files
 * hold a calibration.
 */
#include "ProgramAsUser.h"

#include "calib/DataFileText.h"
#include "job/CalibrationSource.h"
#include "job/ProgramChoice.h"
#include "state/DataFileBytes.h"

#include <iterator>

const PanelProfile &ProgramAsUser(const ApplyOptions &options, const PanelIdentity &panel,
                                  bool &sure) {
    sure = options.profile || !panel.node[0];
    if (options.profile)
        return *options.profile;
    bool calibrated[std::size(PanelProfiles)];
    for (std::size_t i = 0; i < std::size(PanelProfiles); ++i) {
        FileBytes bytes;
        // A file that cannot be read or parsed counts as not calibrated, not as an error.
        calibrated[i] = ReadDataFileBytes(DataFilePathOf(*PanelProfiles[i]).text, bytes) == 0 &&
                        CalibDataOf(bytes).has_value();
    }
    return FittingProgram(nullptr, calibrated);
}
