// Before any X header: Xlib's None would break it.
#include <gtest/gtest.h>

#include "mapping/PanelMapping.h"

namespace {

CalibrationPlace Place(int x, int y, int width, int height, int screenWidth, int screenHeight) {
    CalibrationPlace place{};
    place.found = AreaFound::Chosen;
    place.area = {x, y, width, height};
    place.screenWidth = screenWidth;
    place.screenHeight = screenHeight;
    return place;
}

// The matrix zelcal-apply makes for a data file on `place`.
TransformationMatrix Assumed(const PanelProfile &profile, const CalibrationPlace &place,
                             const CalibrationRange *range = nullptr) {
    return PanelMatrix(place, 1, *MatrixForCalibration(profile, range));
}

TransformationMatrix Shifted(TransformationMatrix matrix, double dx, double dy) {
    matrix.m[2] += dx;
    matrix.m[5] += dy;
    return matrix;
}

// What matters is where a touch lands: a mapping within a pixel of the
// assumed one everywhere on the area is the assumed one; anything more is
// another.
TEST(LandsAlikeTest, WithinAPixelOfTheAssumedMappingOnTheArea) {
    const CalibrationPlace whole1024 = Place(0, 0, 1024, 768, 1024, 768);
    const CalibrationPlace whole800 = Place(0, 0, 800, 600, 800, 600);
    const CalibrationPlace whole1920 = Place(0, 0, 1920, 1080, 1920, 1080);
    const CalibrationPlace right = Place(1024, 0, 800, 600, 1824, 768);
    const CalibrationRange worn{40, 990, 60, 980};
    // clang-format off
    const struct {
        const char *what;
        CalibrationPlace place;
        TransformationMatrix assumed, actual;
        bool alike;
    } cases[] = {
        {"the driver's own, 10-bit, 1024x768: a pixel at the far edges", whole1024, Assumed(PROFILE_10BIT, whole1024), IdentityMatrix(), true},
        {"the driver's own, 10-bit, 800x600", whole800, Assumed(PROFILE_10BIT, whole800), IdentityMatrix(), true},
        {"the driver's own, 12-bit, 1024x768", whole1024, Assumed(PROFILE_12BIT, whole1024), IdentityMatrix(), true},
        {"the driver's own, 10-bit, 1920x1080: nearly two pixels", whole1920, Assumed(PROFILE_10BIT, whole1920), IdentityMatrix(), false},
        {"the same", whole1024, Assumed(PROFILE_10BIT, whole1024, &worn), Assumed(PROFILE_10BIT, whole1024, &worn), true},
        {"2 px off in x", whole1024, Assumed(PROFILE_10BIT, whole1024), Shifted(Assumed(PROFILE_10BIT, whole1024), 2.0 / 1024, 0), false},
        {"2 px off in y", whole1024, Assumed(PROFILE_10BIT, whole1024), Shifted(Assumed(PROFILE_10BIT, whole1024), 0, 2.0 / 768), false},
        {"half a pixel off", whole1024, Assumed(PROFILE_10BIT, whole1024), Shifted(Assumed(PROFILE_10BIT, whole1024), 0.5 / 1024, 0.5 / 768), true},
        {"a stale calibration", whole1024, Assumed(PROFILE_10BIT, whole1024, &worn), Assumed(PROFILE_10BIT, whole1024), false},
        {"another monitor", right, Assumed(PROFILE_10BIT, right), Assumed(PROFILE_10BIT, Place(0, 0, 1024, 768, 1824, 768)), false},
        {"the whole screen for a monitor", right, Assumed(PROFILE_10BIT, right), IdentityMatrix(), false},
    };
    // clang-format on
    for (const auto &c : cases)
        EXPECT_EQ(LandsAlike(c.place, c.assumed, c.actual), c.alike) << c.what;
}

InputDevice Panel(const TransformationMatrix &server, const TransformationMatrix *libinput) {
    InputDevice device{};
    device.state = InputDevice::Panel;
    device.hasMatrix = true;
    for (int i = 0; i < 9; ++i)
        device.matrix[i] = static_cast<float>(server.m[i]);
    if (libinput) {
        device.hasLibinputMatrix = true;
        for (int i = 0; i < 9; ++i)
            device.libinputMatrix[i] = static_cast<float>(libinput->m[i]);
    }
    return device;
}

// On X, libinput's own calibration comes first and the server's matrix
// after it: the server's matrix undoes it, so that the whole mapping is the
// data file's, once.
TEST(ServerMatrixForTest, TheWholeMappingIsTheOneMeantWhateverLibinputHas) {
    const CalibrationPlace place = Place(0, 0, 1024, 768, 1024, 768);
    const CalibrationRange worn{40, 990, 60, 980};
    const TransformationMatrix total = Assumed(PROFILE_10BIT, place, &worn);
    const TransformationMatrix rule{{1.05, 0, -0.02, 0, 0.95, 0.03, 0, 0, 1}};
    const TransformationMatrix turned{{0, -1, 1, 1, 0, 0, 0, 0, 1}};
    for (const TransformationMatrix *libinput :
         {(const TransformationMatrix *)nullptr, &rule, &turned, &total}) {
        auto server = ServerMatrixFor(Panel(IdentityMatrix(), libinput), total);
        ASSERT_TRUE(server);
        const InputDevice applied = Panel(*server, libinput);
        EXPECT_TRUE(LandsAlike(place, total, MappingInEffect(applied)));
    }
    // Set as if libinput had none, the calibration counts twice.
    EXPECT_FALSE(LandsAlike(place, total, MappingInEffect(Panel(total, &rule))));
    EXPECT_FALSE(LandsAlike(place, total, MappingInEffect(Panel(total, &total))));
    // A calibration that flattens the panel cannot be undone.
    const TransformationMatrix flat{{1, 0, 0, 1, 0, 0, 0, 0, 1}};
    EXPECT_FALSE(ServerMatrixFor(Panel(IdentityMatrix(), &flat), total));
}

// The panel the touches come through: the recorded one while it is still a
// panel, else the only panel; none where that cannot be told.
TEST(MeasuredPanelTest, TheRecordedPanelWhileItIsUsableElseTheOnlyOne) {
    auto device = [](int id, InputDevice::State state) {
        InputDevice d{};
        d.id = id;
        d.name = "panel";
        d.state = state;
        return d;
    };
    const InputDevice one[] = {device(2, InputDevice::NoPanel), device(11, InputDevice::Panel)};
    const InputDevice two[] = {device(11, InputDevice::Panel), device(12, InputDevice::Panel)};
    const InputDevice recordedDisabled[] = {device(11, InputDevice::Disabled),
                                            device(12, InputDevice::Panel)};
    const InputDevice recordedFloating[] = {device(11, InputDevice::Floating),
                                            device(12, InputDevice::Panel),
                                            device(13, InputDevice::Panel)};
    EXPECT_EQ(MeasuredPanel(one, 2, -1), 1);
    EXPECT_EQ(MeasuredPanel(one, 2, 11), 1);
    EXPECT_EQ(MeasuredPanel(two, 2, -1), -1);
    EXPECT_EQ(MeasuredPanel(two, 2, 12), 1);
    EXPECT_EQ(MeasuredPanel(two, 2, 2), -1);
    // A recorded panel that is no longer usable is not the one the touches
    // come through.
    EXPECT_EQ(MeasuredPanel(recordedDisabled, 2, 11), 1);
    EXPECT_EQ(MeasuredPanel(recordedFloating, 3, 11), -1);
}

} // namespace
