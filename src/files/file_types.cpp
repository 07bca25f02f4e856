// The file-type tables; see file_types.h.
#include "files/file_types.h"

#include "platform/os/win32.h"

namespace {

constexpr FileTypeRow kEnd = {nullptr, nullptr, -1, -1};

constexpr FileTypeRow kSaveRows[] = {
    {L"Tagged Image File Format (TIF)", L"tif", 10, 1},
    {L"Uncompressed tiff (TIF)", L"tif", 22, 2},
    {L"G3 tiff (TIF)", L"tif", 23, 3},
    {L"CALS CCITT G4 (CG4)", L"cg4", 6, 4},
    kEnd,
};

constexpr FileTypeRow kHostImageRows[] = {
    {L"not used", L"gif", 3, 1},
    {L"not used", L"JPG", 5, 2},
    {L"not used", L"PNG", 7, 3},
    {L"not used", L"tif", 9, 4},
    {L"not used", L"tiff", 9, 4},
    {L"not used", L"TGA", 10, 5},
    {L"not used", L"bmp", 11, 6},
    {L"not used", L"dib", 11, 6},
    {L"not used", L"rle", 11, 6},
    {L"not used", L"PCX", 12, 7},
    kEnd,
};

constexpr FileTypeRow kBitonalExportRows[] = {
    {L"not used", L"tif", 1, 1},
    {L"not used", L"bmp", 15, 2},
    {L"not used", L"dib", 15, 2},
    {L"not used", L"rle", 15, 2},
    kEnd,
};

constexpr FileTypeRow kExportRows[] = {
    {L"TIFF Uncompressed", L"tif", 1, 1},          {L"Bitmap Uncompressed", L"bmp", 15, 2},
    {L"Bitmap Uncompressed", L"dib", 15, 2},       {L"Bitmap Uncompressed", L"rle", 15, 2},
    {L"Portable Network Graphics", L"png", 14, 3}, kEnd,
};

constexpr FileTypeRow kExportJpegRows[] = {
    {L"TIFF Uncompressed", L"tif", 1, 1},
    {L"Bitmap Uncompressed", L"bmp", 15, 2},
    {L"Bitmap Uncompressed", L"dib", 15, 2},
    {L"Bitmap Uncompressed", L"rle", 15, 2},
    {L"Portable Network Graphics", L"png", 14, 3},
    {L"JFIF JPEG", L"jpg", 13, 4},
    kEnd,
};

constexpr FileTypeRow kRasterExportRows[] = {
    {L"CALS CCITT G4 (CG4)", L"cg4", 6, 1},
    {L"TIF uncompressed", L"tif", 22, 2},
    {L"TIF V6 Tile", L"tif", 27, 3},
    {L"TIF CG4", L"tif", 10, 4},
    {L"TIF Stripped", L"tif", 15, 5},
    {L"FileNET G4 Tiled", L"img", 26, 6},
    {L"Fuji/Xerox MMR", L"mmr", 34, 7},
    {L"Image Systems Runlength", L"rlc", 7, 8},
    {L"Navy EDMICS ", L"c4", 32, 9},
    {L"PC Paint", L"pcx", 20, 10},
    kEnd,
};

// Extension -> the format name the writers take.
struct ExtensionFormat {
    const wchar_t* extension;
    const wchar_t* format;
};
constexpr ExtensionFormat kExtensionFormats[] = {
    {L"tif", L"TIFF"}, {L"tiff", L"TIFF"}, {L"bmp", L"BMP"},   {L"dib", L"BMP"}, {L"rle", L"BMP"},
    {L"png", L"PNG"},  {L"jpg", L"JPEG"},  {L"jpeg", L"JPEG"}, {L"pcx", L"PCX"}, {L"cg4", L"CALS"},
    {L"cal", L"CALS"}, {L"gif", L"GIF"},   {L"tga", L"TGA"},
};

bool SameExtension(const wchar_t* a, const wchar_t* b) {
    return a && b && zun::win32::_wcsicmp(a, b) == 0;
}

// The table over `rows`, made on first use.
template <const FileTypeRow* rows>
const FileTypeTable& TableOf() {
    static const FileTypeTable table(rows);
    return table;
}

}  // namespace

FileTypeTable::FileTypeTable(const FileTypeRow* rows) : rows_(rows) {
    if (!rows) return;
    while (rows[count_].description) ++count_;
}

const FileTypeTable& GetSaveFileTypeTable() {
    return TableOf<kSaveRows>();
}
const FileTypeTable& GetHostImageTypeTable() {
    return TableOf<kHostImageRows>();
}
const FileTypeTable& GetBitonalExportTypeTable() {
    return TableOf<kBitonalExportRows>();
}
const FileTypeTable& GetExportTypeTable() {
    return TableOf<kExportRows>();
}
const FileTypeTable& GetExportTypeTableJpeg() {
    return TableOf<kExportJpegRows>();
}
const FileTypeTable& GetRasterExportTypeTable() {
    return TableOf<kRasterExportRows>();
}

int32_t FileTypeIndexOfExtension(const FileTypeTable& table, const wchar_t* extension) {
    for (int32_t i = 0; i < table.Count(); ++i)
        if (SameExtension(table.Rows()[i].extension, extension)) return table.Rows()[i].filterIndex;
    return -1;
}

int32_t FileTypeIdOfIndex(const FileTypeTable& table, int32_t filterIndex) {
    for (int32_t i = 0; i < table.Count(); ++i)
        if (table.Rows()[i].filterIndex == filterIndex) return table.Rows()[i].formatId;
    return 0;
}

const wchar_t* FileTypeExtensionOfIndex(const FileTypeTable& table, int32_t filterIndex) {
    for (int32_t i = 0; i < table.Count(); ++i)
        if (table.Rows()[i].filterIndex == filterIndex) return table.Rows()[i].extension;
    return nullptr;
}

int32_t FileTypeDescriptionById(const FileTypeTable& table, int32_t formatId,
                                std::wstring& description) {
    for (int32_t i = 0; i < table.Count(); ++i) {
        if (table.Rows()[i].formatId == formatId) {
            description = table.Rows()[i].description;
            return 1;
        }
    }
    return 0;
}

int32_t FileTypeExtensionById(const FileTypeTable& table, int32_t formatId,
                              std::wstring& extension) {
    for (int32_t i = 0; i < table.Count(); ++i) {
        if (table.Rows()[i].formatId == formatId) {
            extension = table.Rows()[i].extension;
            return 1;
        }
    }
    return 0;
}

int32_t FileTypeIdAt(const FileTypeTable& table, int32_t row) {
    if (row < 0 || row >= table.Count()) return -1;
    return table.Rows()[row].formatId;
}

const wchar_t* FileTypeFromExtension(const wchar_t* extension) {
    if (!extension) return nullptr;
    if (*extension == L'.') ++extension;
    for (const ExtensionFormat& entry : kExtensionFormats)
        if (SameExtension(entry.extension, extension)) return entry.format;
    return nullptr;
}

// Nothing of the file code waits for the prompt tables: the start-up's hook has nothing to do.
void PromptsLoadedHook() {}
