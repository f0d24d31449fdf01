#pragma once

// The check's text from the settings file, where it has one.
void ReadCheckText();
