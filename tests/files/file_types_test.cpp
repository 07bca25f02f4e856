// The file-type tables and their lookups.
#include <gtest/gtest.h>

#include "files/file_types.h"

namespace {

TEST(FileTypeTable, LookupsAnswerFromTheFirstMatchingRow) {
    EXPECT_EQ(FileTypeIdAt(GetSaveFileTypeTable(), 0), 10);
    EXPECT_EQ(FileTypeIdAt(GetSaveFileTypeTable(), GetSaveFileTypeTable().Count()), -1);
    EXPECT_EQ(FileTypeIdAt(GetSaveFileTypeTable(), -1), -1);
    EXPECT_EQ(FileTypeIndexOfExtension(GetHostImageTypeTable(), L"TIFF"), 4);
    EXPECT_EQ(FileTypeIndexOfExtension(GetHostImageTypeTable(), L"jpeg"), -1);
    EXPECT_EQ(FileTypeIdOfIndex(GetRasterExportTypeTable(), 4), 10);
    EXPECT_EQ(FileTypeIdOfIndex(GetRasterExportTypeTable(), 11), 0);
    EXPECT_EQ(FileTypeIndexOfExtension(GetBitonalExportTypeTable(), L"dib"), 2);
    EXPECT_EQ(FileTypeIndexOfExtension(GetBitonalExportTypeTable(), L"png"), -1);
    EXPECT_STREQ(FileTypeExtensionOfIndex(GetExportTypeTable(), 2), L"bmp");
    EXPECT_EQ(GetExportTypeTableJpeg().Count(), 6);
    std::wstring text = L"untouched";
    EXPECT_EQ(FileTypeDescriptionById(GetSaveFileTypeTable(), 6, text), 1);
    EXPECT_EQ(text, L"CALS CCITT G4 (CG4)");
    EXPECT_EQ(FileTypeExtensionById(GetSaveFileTypeTable(), 99, text), 0);
    EXPECT_EQ(text, L"CALS CCITT G4 (CG4)");
}

TEST(FileTypeTable, OverNoRowsAnswersNoMatch) {
    const FileTypeTable empty(nullptr);
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(FileTypeIndexOfExtension(empty, L"tif"), -1);
    EXPECT_EQ(FileTypeIdOfIndex(empty, 1), 0);
    EXPECT_EQ(FileTypeExtensionOfIndex(empty, 1), nullptr);
    EXPECT_EQ(FileTypeIdAt(empty, 0), -1);
}

TEST(FileTypeFromExtension, NamesTheWriterFormatInAnyCase) {
    EXPECT_STREQ(FileTypeFromExtension(L"TIF"), L"TIFF");
    EXPECT_STREQ(FileTypeFromExtension(L".bmp"), L"BMP");
    EXPECT_EQ(FileTypeFromExtension(L"xyz"), nullptr);
    EXPECT_EQ(FileTypeFromExtension(nullptr), nullptr);
}

}  // namespace
