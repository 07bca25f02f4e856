// The configuration file "zunrast.cfg": KEY = VALUE lines that set the settings record over its
// built-in defaults, disable commands and hand names, files and options to text recognition.
//
// Keys are compared with blanks removed and upper-cased against the configuration keyword table
// (main prompts); a key that begins with the text of main prompt 666 carries a colour number.
// Lines beginning with "REM " or "rem " in the first column are comments. Every reading starts
// from the defaults, so a key removed from the file falls back to its default.
#pragma once

#include <cstdint>

struct RastSettings;

inline constexpr const wchar_t* kConfigurationFileName = L"zunrast.cfg";

// Reads the configuration into the record; 1 when done (also without a file).
int32_t ReadConfiguration(RastSettings& record);
// The same at start-up, before any drawing is current; the file read is remembered until the
// first RereadConfiguration.
int32_t ReadStartUpConfiguration(RastSettings& record);
// Reads the configuration again, as a drawing becomes current. Right after start-up's reading,
// when the search finds the same file with the same bytes, the record already holds what they
// set, and it is left as it is.
int32_t RereadConfiguration(RastSettings& record);
// Points the record's output folder at the per-user folder, made when missing; 1 when set. On a
// failure the system error is printed and the folder is left unchanged.
int32_t SetPerUserOutputFolder(RastSettings& record);
