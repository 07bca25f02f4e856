// Where the user meets colour images: a colour image chosen for editing can be converted to two
// colours (a bitonal image the raster commands work on), reduced to a chosen number of colours,
// or separated into bitonal layer images. The colour-group commands of their own only point the
// user at that way in.
#pragma once

#include <cstdint>

#include "colour/colour_image.h"

// The colour flow for an image chosen for editing; the answer goes back to the image selection.
int32_t CmdColorImage(AcDbObjectId entity);
int32_t ColorImageDialogFlow(const AcDbObjectId* entity);
int32_t ReduceImageColorsInteractive(const AcDbObjectId* entity);
// Reduces the image to two colours and saves it under a name the user chooses; 1 when all of it
// succeeded. Otherwise the colour image, and whether it counted as modified, are as they were.
int32_t ConvertColorImageToBitonal(CIsmColorImage& image);

// The bodies of GFILTER, GSEPARATE, GREDUCE and GBITONAL.
int32_t CmdFilter();
int32_t CmdSeparate();
int32_t CmdReduce();
int32_t CmdBitonal();
