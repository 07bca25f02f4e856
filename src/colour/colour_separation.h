// Colour separation: one colour image of at most 256 colours becomes several bitonal images, one
// per group of colours, each written to a raster file beside the colour image and attached to
// the drawing exactly over it. Every colour first becomes a raster layer of the toolkit holding
// that colour's pixels; the dialogs preview those layers, and the layers of a group are merged
// and saved as the group's file.
#pragma once

#include <cstdint>
#include <string>

#include "colour/colour_image.h"
#include "colour/colour_separation_data.h"

// The whole interactive separation, from choosing the image to attaching the files; 1 when the
// files were written and attached.
int32_t SeparateColorsInteractive(const AcDbObjectId* entity);

// The output names: the base name is the file name up to its last dot; the extension is the
// format's (a format without one writes uncompressed TIFF, whose id then comes back).
int32_t PrepareSeparationNames(CIsmColorImage& image, int32_t& format);
// One toolkit layer per colour, holding its pixels; 1 when all were made and drawn.
int32_t CreateColorLayers(CIsmColorImage& image);
int32_t drawColorImageToQuorrelLayers(CIsmColorImage& image);
int32_t CloseColorLayers(const CIsmColorImage& image);
int32_t CopyPaletteToSepData(const CIsmColorImage& image, CColorSepData& data);
// Merges, saves and attaches one file per group with colours; 1 when every group succeeded.
int32_t MakeSeparationFiles(CIsmColorImage& image, const CColorSepData& data, int32_t format,
                            int32_t policy);
int32_t AttachSeparationFile(const CIsmColorImage& image, const std::wstring& path,
                             const std::wstring& layer);
int32_t CollectUnlockedLayers(std::vector<std::wstring>& names);
int32_t CreateGroupLayers(const CColorSepData& data);
