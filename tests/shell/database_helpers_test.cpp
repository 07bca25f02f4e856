// Drawing-database helpers, system variables, draw order, isolation and the dialog mode.
#include <unistd.h>

#include <filesystem>

#include "shell/database_helpers.h"
#include "shell/draw_order.h"
#include "shell/host_version.h"
#include "shell/settings.h"
#include "shell/sysvar_helpers.h"
#include "shell_fixture.h"

namespace {

class DatabaseHelpers : public shell_test::ShellSession {};

AcDbObjectId AddLine(double y, bool visible = true) {
    auto* line = new AcDbLine(AcGePoint3d(0, y, 0), AcGePoint3d(1, y, 0));
    if (!visible) line->setVisibility(AcDb::kInvisible);
    AcDbObjectId id;
    EXPECT_EQ(AddEntityToModelSpace(&id, line), Acad::eOk);
    line->close();
    return id;
}

bool IsVisible(AcDbObjectId id) {
    AcDbEntity* entity = nullptr;
    if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) return false;
    const bool visible = entity->visibility() == AcDb::kVisible;
    entity->close();
    return visible;
}

void SetShort(const wchar_t* name, int16_t value) {
    resbuf rb{};
    rb.restype = RTSHORT;
    rb.resval.rint = value;
    ASSERT_EQ(acedSetVar(name, &rb), RTNORM) << name;
}

TEST(UnitNames, CodesOutsideTheTableNameInches) {
    EXPECT_STREQ(GetUnitName(0), L"Inch");
    EXPECT_STREQ(GetUnitName(21), L"Inch");
    EXPECT_STREQ(GetUnitName(19), L"LightYear");
    EXPECT_STREQ(GetUnitName(4), L"Millimeter");
    EXPECT_EQ(MapUnitCode(5), 1);
    EXPECT_EQ(MapUnitCode(21), 0);
}

TEST_F(DatabaseHelpers, LayersAreMadeOnceAndSwapsRestoreTheirVariable) {
    EXPECT_EQ(CreateLayer(L"", 3), 0);
    EXPECT_EQ(CreateLayer(L"Scan", 3), 1);
    EXPECT_EQ(CreateLayer(L"Scan", 5), 1);
    AcDbLayerTable* layers = nullptr;
    ASSERT_EQ(acdbCurDwg()->getLayerTable(layers, AcDb::kForRead), Acad::eOk);
    AcDbLayerTableRecord* scan = nullptr;
    ASSERT_EQ(layers->getAt(L"Scan", scan, AcDb::kForRead), Acad::eOk);
    EXPECT_EQ(scan->color().colorIndex(), 3);
    scan->close();
    layers->close();

    SetShort(L"CMDECHO", 1);
    const int32_t previous = SwapSysvarInt(0);
    EXPECT_EQ(previous, 1);
    EXPECT_EQ(SwapSysvarInt(previous), 0);
    EXPECT_EQ(zun::cad::SysvarInt(L"CMDECHO", -1), 1);
    double factor = 0;
    EXPECT_EQ(GetUnitConversionFactor(1, 4, &factor), 1);
    EXPECT_DOUBLE_EQ(factor, 25.4);
}

TEST_F(DatabaseHelpers, IsolationHidesTheOthersAndRestoresOnlyThoseItHid) {
    const AcDbObjectId kept = AddLine(0);
    const AcDbObjectId a = AddLine(1), b = AddLine(2), c = AddLine(3);
    const AcDbObjectId hidden = AddLine(4, false);
    AcDbObjectIdArray list;
    ASSERT_EQ(IsolateModelSpaceEntity(kept, &list, 0), 1);
    EXPECT_TRUE(IsVisible(kept));
    EXPECT_FALSE(IsVisible(a) || IsVisible(b) || IsVisible(c));
    ASSERT_EQ(list.length(), 1);
    EXPECT_EQ(list[0], hidden);
    ASSERT_EQ(IsolateModelSpaceEntity(kept, &list, 1), 1);
    EXPECT_TRUE(IsVisible(a) && IsVisible(b) && IsVisible(c) && IsVisible(kept));
    EXPECT_FALSE(IsVisible(hidden));
}

TEST_F(DatabaseHelpers, MovingToTheTopMakesTheDrawOrderTableAndReleasesTheLock) {
    const AcDbObjectId first = AddLine(0), second = AddLine(1);
    MoveToTopDrawOrder(first);
    SortentsTableHandle table;
    ASSERT_TRUE(GetModelSpaceSortentsTable(&table));
    EXPECT_TRUE(table->firstEntityIsDrawnBeforeSecond(second, first));
    table.Close();
    EXPECT_EQ(acDocManager->curDocument()->myLockMode() & AcAp::kWrite, 0);
    SetRelativeDrawOrder(first, second);
    ASSERT_TRUE(GetModelSpaceSortentsTable(&table));
    EXPECT_TRUE(table->firstEntityIsDrawnBeforeSecond(first, second));
    EXPECT_EQ(WriteAtilImageToFile(nullptr, nullptr, L"x.tif", L"TIFF", 5), 0);
}

// The image writer reads both separators and tells a failed write by its answer and status.
TEST_F(DatabaseHelpers, ImagesAreWrittenThroughBothSeparators) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zun-write-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "sub");
    const Atil::Image image(Atil::Size{5, 3}, Atil::BitonalModel());
    const std::wstring path = folder.wstring() + L"\\sub\\page.tif";
    Atil::FileStatus status = Atil::FileStatus::kWriteFailed;
    EXPECT_EQ(WriteAtilImageToFile(nullptr, &image, path.c_str(), nullptr, 0, &status), 1);
    EXPECT_EQ(status, Atil::FileStatus::kOk);
    EXPECT_TRUE(std::filesystem::exists(folder / "sub" / "page.tif"));
    const std::wstring nowhere = folder.wstring() + L"/missing/page.tif";
    EXPECT_EQ(WriteAtilImageToFile(nullptr, &image, nowhere.c_str(), nullptr, 0, &status), 0);
    EXPECT_NE(status, Atil::FileStatus::kOk);
    std::filesystem::remove_all(folder);
}

TEST_F(DatabaseHelpers, ThePenEditorStoresMillimetreWidthsInInchesOnlyOnTheEnd) {
    SetConfigurationDefaults(CurrentSettings());
    CurrentSettings().units = 2;
    CurrentSettings().pens[0].width = 0.01;
    // Entry 8 and a width of -1 are refused (each followed by Enter to go on).
    Answer("8\n\n3\n-1\n\n3\n0.5\n0\n");
    EXPECT_EQ(EditPenWidths(), 1);
    EXPECT_DOUBLE_EQ(CurrentSettings().pens[2].width, 0.5 / 25.4);
    EXPECT_TRUE(Printed("0.254"));
    EXPECT_TRUE(Printed("not a pen number"));
    Answer("2\n0.7\n^C\n");
    EXPECT_EQ(EditPenWidths(), 0);
    EXPECT_DOUBLE_EQ(CurrentSettings().pens[1].width, 0.02);
}

TEST_F(DatabaseHelpers, TheDialogVariablesGiveTheirBitsAndOldHostsUseNoBoxes) {
    struct Case {
        int16_t command, file;
        int32_t flags;
    } cases[] = {{0, 0, 0}, {0, 1, 2}, {1, 1, 3}, {1, 0, 1}};
    for (const Case& c : cases) {
        SetShort(L"CMDDIA", c.command);
        SetShort(L"FILEDIA", c.file);
        EXPECT_EQ(GetDialogSysvarFlags(), c.flags);
    }
    SetHostVersion(11);
    EXPECT_EQ(DialogsEnabled(), 0);
    EXPECT_EQ(DialogsEnabledFlag(), 1);
    SetHostVersion(23);
    EXPECT_EQ(DialogsEnabled(), 1);
    ReadHostVersion();
    EXPECT_GE(HostVersion(), 12);
}

}  // namespace

namespace {

TEST_F(DatabaseHelpers, TheNewImageDialogGivesItsValuesOrNothing) {
    SetConfigurationDefaults(CurrentSettings());
    CurrentSettings().maxImageArea = 5e8;
    int32_t dpi = -1;
    double width = -1, height = -1;
    uint8_t window = 9;
    AnswerDialogs({L"resolution = 300.7", L"width = 200000", L"accept", L"width = 1000",
                   L"height = 800", L"accept"});
    ASSERT_EQ(NewImageDialog(&dpi, &width, &height, &window), 1);
    EXPECT_EQ(dpi, 300);
    EXPECT_DOUBLE_EQ(width, 1000);
    EXPECT_EQ(window, 0);
    EXPECT_EQ(console_.Refusals().size(), 1u);  // the side above 131056
    EXPECT_NE(console_.Transcript().find(L"largest area 973440000"), std::wstring::npos);
    AnswerDialogs({L"area = pick", L"accept"});
    ASSERT_EQ(NewImageDialog(&dpi, &width, &height, &window), 1);
    EXPECT_EQ(window, 1);
    AnswerDialogs({L"cancel"});
    EXPECT_EQ(NewImageDialog(&dpi, &width, &height, &window), 0);
    EXPECT_EQ(dpi, 0);
}

}  // namespace
