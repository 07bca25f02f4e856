// The commands of text recognition (GTCONVRT, GTCONFIG, GTRAIN), the save of its training at the
// last drawing's unload and the start-up options the configuration reader hands it.
#pragma once

#include <cstdint>

// The bodies of GTCONVRT, GTCONFIG and GTRAIN.
int32_t CmdTextConvert();
int32_t TextRecognitionSetup();
int32_t CmdTrain();

// At the last drawing's unload: asks to save what training changed.
void SaveTextRecognition(int32_t save);

// The configuration reader's recognition keys: a name always asked about, a classifier file
// opened at the first set-up, a word list, and the token list (read and kept for nothing).
int32_t AddRecognitionName(const wchar_t* name);
int32_t AddRecognitionFile(const wchar_t* fileName);
void AddRecognitionString(const wchar_t* text);
void TextRecognitionNoop(const wchar_t* const* tokens);
