// The host version and the dialog mode: whether messages and questions go to boxes and dialogs
// or to the command line. Boxes need a host version above 11 and the first of the two dialog
// system variables (named by dialog prompts 18 and 19) set.
#pragma once

#include <cstdint>

inline constexpr int32_t kLastHostWithoutBoxes = 11;

int32_t HostVersion();
void SetHostVersion(int32_t version);
// Reads the host version from the system variable named by main prompt 332 (its first two
// characters as a decimal number); keeps the old value when the variable cannot be read.
void ReadHostVersion();
// The last stored reading of the two dialog system variables (bits 0 and 1).
int32_t DialogsEnabledFlag();
void SetDialogsEnabledFlag(int32_t flags);

// Bit 0: the variable named by dialog prompt 18 is non-zero; bit 1: the one named by 19.
int32_t GetDialogSysvarFlags();
int32_t DialogSysvarBit0();
int32_t DialogSysvarBit1();
// 1 when boxes are to be used; stores the flags it read.
int32_t DialogsEnabled();
