#pragma once

// Under sway, once the panel's monitor is known and before the first
// cross: where that monitor is turned and sway's configuration maps the
// panel onto no output, or another, the touches would not turn with it and
// no cross could take one. The run stops then, saying so on the screen and
// on the terminal, with the line to add to sway's configuration.
void RefuseAnUnmappedTurnedOutput();
