// GEXPORT: the current image written through the toolkit to a file in one of the ten raster
// formats of the export dialog. The type chosen in the dialog, not the extension typed, selects
// the format.
#pragma once

#include <cstdint>
#include <string>

// The initial name of the export dialog: the path without its extension, when the file name
// (not a folder) has one of fewer than five characters after its dot.
std::wstring ExportDialogStartName(const std::wstring& path);
bool RunExportDialog(std::wstring& path, std::wstring& extension, int32_t& filterIndex);
// Asks for the file and writes the current picture to it: true when written.
bool ExportImageFile(std::wstring& path, bool verbose);

// The body of GEXPORT.
int32_t CmdExport();
