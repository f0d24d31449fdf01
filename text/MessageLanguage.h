#pragma once

// Takes the language of the messages, and the terminal's character set,
// from the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG); the catalogue
// is the one installed beside the program. A language without a catalogue,
// or a locale the machine lacks, leaves the words in English.
void UseUsersLanguage();
