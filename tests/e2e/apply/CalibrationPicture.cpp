/*
 * Turns a profile's cross on one monitor into the whole-screen picture a test compares with.
 */
#include "CalibrationPicture.h"

#include "screen/CrossGeometry.h"

ScreenImage ExpectedCalibrationScreen(Display *dpy, const PanelProfile &profile,
                                      const ScreenArea &area, int point) {
    CrossArms arms = CrossArmsFor(profile, area.width, area.height, point);
    // Arms are relative to the area: 100 on a monitor starting at 1024 is 1124 on the screen.
    ExpectedCross cross{area.x + arms.horizontalX1, area.x + arms.horizontalX2,
                        area.y + arms.horizontalY,  area.x + arms.verticalX,
                        area.y + arms.verticalY1,   area.y + arms.verticalY2};
    return ExpectedScreenOnArea(dpy, "Please touch the cross !", "-*-*-*-R-*-*-14-*", cross, area.x,
                                area.y, area.width, area.height);
}
