// Copying the host image of a definition into the toolkit's current picture, row by row. The
// rows go to the toolkit as they are: one bit a pixel, the leftmost pixel in the top bit of the
// first byte, which is the bit order of the toolkit's row words.
#pragma once

#include <cstdint>

#include "platform/cad/database.h"

// 1 when every row reached the toolkit; 0 with a message otherwise.
int32_t IsmCopyImageToToolkit(AcDbObjectId definition, int32_t unused);
