#pragma once

// keep: what keeps the calibration across a restart (the xorg.conf.d file
// on X, the rule in /etc under udev), made from the data file this
// conversation wrote and the numbers and names the steps gave; then the
// record of the calibration confirmed, and the other program's kept file or
// rule for the same panel out of effect. Where any of it cannot be, the
// previous calibration goes back, and false, answered.
bool Keep();
