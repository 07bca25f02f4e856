// Fixed tables of image file types for the file dialogs: each row ties a type's description,
// its extension (compared without regard to case) and a format id to the 1-based position of
// the type in a dialog's filter list. A table ends with a row of null description.
#pragma once

#include <cstdint>
#include <string>

struct FileTypeRow {
    const wchar_t* description;  // null ends the table
    const wchar_t* extension;    // without the dot
    int32_t formatId;
    int32_t filterIndex;
};

class FileTypeTable {
public:
    explicit FileTypeTable(const FileTypeRow* rows);
    int32_t Count() const { return count_; }
    const FileTypeRow* Rows() const { return rows_; }

private:
    int32_t count_ = 0;
    const FileTypeRow* rows_ = nullptr;
};

const FileTypeTable& GetSaveFileTypeTable();
const FileTypeTable& GetHostImageTypeTable();
const FileTypeTable& GetBitonalExportTypeTable();
const FileTypeTable& GetExportTypeTable();
const FileTypeTable& GetExportTypeTableJpeg();
// The raster export command's table.
const FileTypeTable& GetRasterExportTypeTable();

int32_t FileTypeIndexOfExtension(const FileTypeTable& table, const wchar_t* extension);
int32_t FileTypeIdOfIndex(const FileTypeTable& table, int32_t filterIndex);
const wchar_t* FileTypeExtensionOfIndex(const FileTypeTable& table, int32_t filterIndex);
int32_t FileTypeDescriptionById(const FileTypeTable& table, int32_t formatId,
                                std::wstring& description);
int32_t FileTypeExtensionById(const FileTypeTable& table, int32_t formatId,
                              std::wstring& extension);
int32_t FileTypeIdAt(const FileTypeTable& table, int32_t row);

// The format name of an extension in the extension-to-format table (any case), or null.
const wchar_t* FileTypeFromExtension(const wchar_t* extension);

// Start-up's call once the prompt tables are loaded.
void PromptsLoadedHook();
