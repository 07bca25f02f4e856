// Copying the host image of a definition into the toolkit's current picture, row by row. The
// rows go to the toolkit as they are: one bit a pixel, the leftmost pixel in the top bit of the
// first byte, which is the bit order of the toolkit's row words.
#pragma once

#include <cstdint>

#include "platform/cad/database.h"

// 1 when every row reached the toolkit; 0 with a message otherwise.
int32_t IsmCopyImageToToolkit(AcDbObjectId definition, int32_t unused);

// Whether the toolkit's current picture holds exactly the pixels of the definition's host image:
// 1 when it does, 0 when a pixel, the size or the model differs or either cannot be read. When
// they match, *inked tells whether the image holds any ink.
int32_t IsmImageMatchesToolkit(AcDbObjectId definition, bool* inked);
