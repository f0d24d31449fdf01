/*
 * Words the advice for a missed touch: which compositor setting replaces the matrix a udev rule
 * gives the panel. CompositorOverride asks sway, labwc, niri and KWin in turn and stops at the
 * first that answers. An empty text means that the compositor agrees with the rule, and a general
 * hint is given where none answers.
 */
#include "CompositorOverride.h"

#include "CompositorQueries.h"
#include "CompositorSettings.h"
#include "KWinCalibration.h"
#include "KdeInputSettings.h"
#include "mapping/LibinputMatrixText.h"
#include "text/PrintableText.h"
#include "text/Translation.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Compares with a tolerance, since the numbers may have been rounded on their way through text:
// 0.5 and 0.50005 count as equal, 0.5 and 0.5002 do not.
bool Differ(const double (&a)[6], const double (&b)[6]) {
    for (int i = 0; i < 6; ++i)
        if (std::fabs(a[i] - b[i]) > 1e-4)
            return true;
    return false;
}

// The six numbers are the upper two rows of the matrix; the last row is always 0 0 1. Plain %g
// output steps in where FormatLibinputMatrix declines them.
void Numbers(const double (&n)[6], char *text, std::size_t size) {
    TransformationMatrix matrix{{n[0], n[1], n[2], n[3], n[4], n[5], 0, 0, 1}};
    char written[LibinputMatrixSize];
    if (!FormatLibinputMatrix(matrix, written))
        std::snprintf(written, sizeof written, "%g %g %g %g %g %g", n[0], n[1], n[2], n[3], n[4],
                      n[5]);
    std::snprintf(text, size, "%s", written);
}

} // namespace

void CompositorOverride(const KernelPanel &panel, const char *ruleMatrix, char *text,
                        std::size_t size) {
    const Printable name = PrintableText(panel.name);
    // Starts as the identity, so an empty ruleMatrix is compared as a matrix that changes nothing.
    double rule[6] = {1, 0, 0, 0, 1, 0};
    if (ruleMatrix[0])
        SixNumbers(ruleMatrix, rule);
    double own[6], byDefault[6];
    char numbers[LibinputMatrixSize], ruled[LibinputMatrixSize];
    if (SwaysMatrix(panel, own)) {
        // The empty text is what RefuseCheckedCalibration tests to leave this part out of its
        // message.
        if (!Differ(own, rule)) {
            text[0] = '\0';
            return;
        }
        Numbers(own, numbers, sizeof numbers);
        Numbers(rule, ruled, sizeof ruled);
        std::snprintf(text, size,
                      _("sway's own calibration_matrix for '%s' (%s) replaces the rule's (%s): "
                        "remove calibration_matrix from its input block, and reload sway"),
                      name.text, numbers, ruled);
        return;
    }
    char path[4096];
    // Niri is asked only if labwc gave no answer. Both fill the same own and path, so the name
    // rc.xml in the path tells below which of them it was.
    if (LabwcsMatrix(panel, own, path, sizeof path) || NirisMatrix(own, path, sizeof path)) {
        if (!Differ(own, rule)) {
            text[0] = '\0';
            return;
        }
        Numbers(own, numbers, sizeof numbers);
        Numbers(rule, ruled, sizeof ruled);
        if (std::strstr(path, "rc.xml"))
            std::snprintf(text, size,
                          _("labwc's own calibrationMatrix for '%s' (%s) in %s replaces the rule's "
                            "(%s): remove it from the <libinput> section, and run labwc "
                            "--reconfigure"),
                          name.text, numbers, PrintableText(path).text, ruled);
        else
            std::snprintf(
                text, size,
                _("niri's own calibration-matrix for touch (%s) in %s replaces the rule's "
                  "(%s): remove it from the touch section of input; niri reads the file "
                  "again by itself"),
                numbers, PrintableText(path).text, ruled);
        return;
    }
    // KWin reports the default it holds beside its own matrix, so the two are compared with each
    // other and not with ruleMatrix.
    if (KWinsMatrices(panel, own, byDefault)) {
        // KWin holds libinput's default, the rule's where it took: nothing
        // of its own stands over it.
        if (!Differ(own, byDefault)) {
            text[0] = '\0';
            return;
        }
        Numbers(own, numbers, sizeof numbers);
        Numbers(byDefault, ruled, sizeof ruled);
        // KWin applies what KDE keeps over the rule whenever the panel is
        // added: named, where it is there.
        char saved[4096 + KdeGroupSize], value[1024], where[8192] = "";
        // Optional detail: without a saved value, where stays empty and the message closes the
        // bracket right after the numbers.
        if (KWinSavedMatrix(panel, saved, sizeof saved, value, sizeof value))
            std::snprintf(where, sizeof where, _(", kept as CalibrationMatrix=%s in %s"),
                          PrintableText(value).text, PrintableText(saved).text);
        std::snprintf(text, size,
                      _("KWin's own calibration matrix for '%s' (%s%s) stands over libinput's "
                        "default from the rule (%s): reset it in System Settings, Touchscreen"),
                      name.text, numbers, where, ruled);
        return;
    }
    // No compositor answered, which does not prove that none overrides the rule, hence the "may".
    std::snprintf(text, size,
                  _("a calibration matrix of the compositor's own may replace the rule's: see "
                    "COMPOSITORS in zelcal-apply(1)"));
}
