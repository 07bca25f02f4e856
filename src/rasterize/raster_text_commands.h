// The raster text commands GTEXT, GCTEXT and GHTEXT: each burns text into the current image;
// 1 when the text was burnt in, 0 otherwise.
#pragma once

#include <cstdint>

int32_t CmdText();
int32_t CmdChangeText();
int32_t CmdHText();
