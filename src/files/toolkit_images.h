// Raster files in the toolkit's own formats (CALS, the CCITT and run-length files, the plotter
// and document formats): recognising them, converting them to TIFF copies beside them through
// the toolkit, GIMPORT (read such a file, attach its copy), GREFERENCE and the drawing-load and
// command-end passes (point the drawing's definitions of such files at TIFF copies).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cad/database_image.h"

bool IsToolkitRasterExtension(std::wstring_view extension);
// The text after the last dot of the file name (not of a folder), when that dot is not the
// name's first character.
bool HasToolkitRasterExtension(std::wstring_view fileName);
bool IsToolkitImageDef(const AcDbRasterImageDef* definition);
// The number of definitions of toolkit files in the image dictionary; their ids appended.
int32_t WalkImageDictionary(AcDbObjectIdArray* ids);

// Loads a file into the current toolkit layer; reports a failure when verbose.
bool LoadToolkitImageFile(const std::wstring& fileName, bool verbose);
// Saves the current picture as TIFF; an existing file asks for another name first (which
// `fileName` then holds).
bool SaveToolkitImageAsTiff(std::wstring& fileName, bool verbose);
// Loads a toolkit file and writes it as "<name>.TIF" (or the name chosen instead).
bool ConvertToTiffFile(const std::wstring& fileName, std::wstring& tiffName);
// Points the definition at a TIFF copy of its file: of the file itself, or of its image in
// memory when that holds unsaved edits. With `ask` the user is asked first.
bool ConvertImageDefToTiff(AcDbObjectId definition, bool ask);

// The name of a definition's TIFF copy.
std::wstring TiffCopyName(const std::wstring& fileName);

// The bodies of GIMPORT and GREFERENCE.
int32_t CmdImport();
int32_t CmdReference();

// The drawing-load and command-end passes: the drawing's definitions of toolkit-format files
// pointed at TIFF copies; the last entity kept before a host command; the TIFF copy of a
// toolkit-format image that the command added, attached.
void ConvertToolkitImageDefs();
void RecordLastEntity();
void OpenNewToolkitImage();
