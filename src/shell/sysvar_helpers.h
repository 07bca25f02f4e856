// System variables as the module reads and swaps them: variables named by main prompts (the
// command echo, the rasteriser's and an auxiliary switch, the raster snap bits), variables by
// name, the drawing's write status, the paper-space test, and the body of TESTPLOT. Integer
// variables here are 16-bit; a written value keeps the type the host reported.
#pragma once

#include <cstdint>

// Each reads the variable named by its prompt, writes back the low 16 bits of `value` and
// returns the old value (sign-extended); 0, writing nothing, when it cannot be read.
// SwapSysvarInt: CMDECHO, whether the host echoes the commands the module sends it.
int32_t SwapSysvarInt(int32_t value);
// SwapRasterizeSysvarInt: HIGHLIGHT, switched off while the rasteriser walks the entities.
int32_t SwapRasterizeSysvarInt(int32_t value);
// SwapAuxSysvarInt: BLIPMODE, the host's marks where points are picked.
int32_t SwapAuxSysvarInt(int32_t value);
// GetSysvarShort: OSMODE, the object snap mode bits the raster snaps follow; 0 when it cannot be
// read.
int32_t GetSysvarShort();
// acedGetVar of the named variable: on RTNORM the value; returns the host's result.
int32_t ReadSysvarShort(int32_t ignored, const wchar_t* name, int32_t* value);
int32_t ReadSysvarReal(int32_t ignored, const wchar_t* name, double* value);
// The text value of a variable; null for an empty or missing one. With a buffer and a length
// above 0 the text is copied (cut to fit, terminated) and the buffer returned; otherwise the
// host's copy is returned for the caller to free with acutDelString.
wchar_t* ReadSysvarString(int32_t ignored, const wchar_t* name, wchar_t* buffer, int32_t length);
// 1 when the drawing file can be written.
int32_t IsDrawingWritable();
bool IsPaperSpaceActive();
// The body of TESTPLOT: prints main prompt 1060.
int32_t CmdTestPlot();
