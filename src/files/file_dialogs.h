// The file names the module asks for: simple dialogs over fixed filter strings, the raster file
// dialogs (the standard dialog, or a command-line question when the host's file-dialog variable
// is 0) that remember the last folder and keep a name's extension in step with its type, and on
// top of them LocateImageFile, which finds an image file by name, default extension and search
// path, and SaveImageFileAs, which backs a file up and asks for the name to save under.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/file_types.h"
#include "files/image_save.h"

struct DialogChoice {
    std::wstring path;
    std::wstring title;
    std::wstring extension;
};

// Simple dialogs: an empty path when nothing was chosen.
DialogChoice RunFileDialog(const std::wstring& filter);
DialogChoice RunRasterFileDialog();
DialogChoice RunPdfFileDialog();
// Save dialogs: 1 with the path (its extension appended when missing) or 0.
int32_t RunPdfSaveDialog(std::wstring& path, std::wstring* title);
int32_t RunTifSaveDialog(std::wstring& path, std::wstring* title);

// Raster file dialogs over a path split into drive, folder, name and extension: 1 with the
// chosen path in the parts, 0 when cancelled.
struct SplitParts {
    std::wstring drive, folder, name, extension;
};
int32_t RunOpenColorImageDialog(const wchar_t* prompt, SplitParts& parts);
int32_t RunOpenBitonalImageDialog(const wchar_t* prompt, SplitParts& parts);
int32_t RunSaveBitonalDialog(const wchar_t* prompt, SplitParts& parts);
int32_t RunSaveImageDialog(const wchar_t* prompt, SplitParts& parts, int32_t palette);
int32_t RunSaveCalsDialog(const wchar_t* prompt, SplitParts& parts);

void SetDialogFileTypeTable(const FileTypeTable* table);
// The name with its extension replaced by that of the table row with the filter index.
std::wstring AppendTypeExtension(int32_t filterIndex, const std::wstring& name);

int32_t LocateImageFile(const wchar_t* prompt, std::wstring& path, std::wstring& defaultExtension,
                        const std::vector<std::wstring>& extensions, std::wstring& outExtension,
                        int32_t bitonal);
// Mode 1 asks with the CALS save dialog; mode 0 with the dialog that fits the save target's kind.
// `typeText` receives the chosen type's extension text and `format` its format id when given.
int32_t SaveImageFileAs(const wchar_t* prompt, std::wstring& path, const std::wstring& folder,
                        const std::wstring& defaultExtension, int32_t backup,
                        std::wstring& outExtension, int32_t mode, std::wstring* typeText = nullptr,
                        int32_t* format = nullptr);
// Copies `path` to its backup name: through a temporary beside it, renamed when complete, so an
// older backup is only replaced by a whole copy. Nothing when there is no file or both names are
// one file. 1 when a backup was made or none was needed.
int32_t BackupImageFile(const std::wstring& path, const std::wstring& backupExtension);
