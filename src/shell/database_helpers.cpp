// Drawing-database helpers and the pen-width editor; see database_helpers.h.
#include "shell/database_helpers.h"

#include <cmath>
#include <string>

#include "shell/command_line_output.h"
#include "shell/error_report.h"
#include "shell/new_image_dialog.h"
#include "shell/prompt_table.h"
#include "shell/settings.h"
#include "support/qova_prompts.h"

namespace {

constexpr const wchar_t* kModelSpace = L"*Model_Space";
constexpr const wchar_t* kContinuous = L"CONTINUOUS";
// The pen-width editor lists and edits entries 0 to 6 as numbers 1 to 7; entry 7 is kept.
constexpr int32_t kEditedPens = 7;
constexpr int32_t kCarriedPens = 8;
constexpr size_t kScratchAnswer = 300;
// What the new-image dialog is told of the picture limits.
constexpr int32_t kNewImageLargestArea = 973440000;
constexpr int32_t kNewImageLargestSide = 131056;
constexpr int32_t kNewImageReserved = 20;

constexpr const wchar_t* kUnitNames[] = {
    L"Inch",         L"Inch",      L"Foot",      L"Mile",      L"Millimeter", L"Centimeter",
    L"Meter",        L"Kilometer", L"Microinch", L"Mils",      L"Yard",       L"Angstrom",
    L"Nanometer",    L"Micron",    L"Decimeter", L"Dekameter", L"Hectometer", L"Gigameter",
    L"Astronomical", L"LightYear", L"Parsec"};
constexpr int32_t kLastUnitCode = 20;

// Opens model space of the working database in `mode`, with the diagnostics of the module.
Acad::ErrorStatus OpenModelSpaceRecord(AcDb::OpenMode mode, AcDbBlockTableRecord*& space) {
    space = nullptr;
    AcDbDatabase* database = GetWorkingDatabase();
    if (!database) return Acad::eNoDatabase;
    AcDbBlockTable* table = nullptr;
    Acad::ErrorStatus status = database->getBlockTable(table, AcDb::kForRead);
    if (status != Acad::eOk) {
        acutPrintf(L"\nError cannot access block table: %s", acadErrorStatusText(status));
        return status;
    }
    status = table->getAt(kModelSpace, space, mode);
    table->close();
    if (status != Acad::eOk) {
        acutPrintf(L"\nError - Cannot access blocktable record: %s", acadErrorStatusText(status));
        space = nullptr;
    }
    return status;
}

bool InInches() {
    return CurrentSettings().units == 1;
}

double ShownWidth(double inches) {
    return InInches() ? inches : inches * kMillimetresPerInch;
}

void ListPenWidths(const double widths[kCarriedPens]) {
    acedTextPage();
    acedPrompt(GetPrompt(prompt::kPenEditorTitle));
    acedPrompt(L"\n\n");
    acedPrompt(GetPrompt(prompt::kPenEditorLine1));
    acedPrompt(L"\n");
    acedPrompt(GetPrompt(prompt::kPenEditorLine2));
    acedPrompt(L"\n\n");
    acedPrompt(GetPrompt(InInches() ? prompt::kPenUnitsInches : prompt::kPenUnitsMillimetres));
    acedPrompt(L"\n\n");
    acedPrompt(GetPrompt(prompt::kPenTableHeading));
    for (int32_t entry = 0; entry < kEditedPens; ++entry) {
        acedPrompt(L"\n");
        PrintFormatted(GetPrompt(prompt::kPenWidth1 + entry), ShownWidth(widths[entry]));
    }
    acedPrompt(L"\n");
    acedPrompt(L"\n\n");
}

void ShowBadPenInput() {
    acedPrompt(GetPrompt(prompt::kBadPenInput));
    acedPrompt(L"\n");
    acedPrompt(GetPrompt(prompt::kPressEnterToGoOn));
    acedPrompt(L"\n");
    wchar_t scratch[kScratchAnswer] = {};
    acedGetString(0, L"", scratch, kScratchAnswer);
}

}  // namespace

AcDbDatabase* GetWorkingDatabase() {
    return acdbHostApplicationServices()->workingDatabase();
}

int32_t GetDocumentCount() {
    return acDocManager ? static_cast<int32_t>(acDocManager->documentCount()) : 0;
}

Acad::ErrorStatus GetModelSpaceId(AcDbObjectId* id) {
    AcDbBlockTableRecord* space = nullptr;
    const Acad::ErrorStatus status = OpenModelSpaceRecord(AcDb::kForRead, space);
    if (status != Acad::eOk) return status;
    *id = space->objectId();
    space->close();
    return Acad::eOk;
}

AcDbBlockTableRecord* OpenModelSpace(AcDb::OpenMode mode) {
    AcDbBlockTableRecord* space = nullptr;
    return OpenModelSpaceRecord(mode, space) == Acad::eOk ? space : nullptr;
}

Acad::ErrorStatus AddEntityToModelSpace(AcDbObjectId* id, AcDbEntity* entity) {
    AcDbBlockTableRecord* space = nullptr;
    Acad::ErrorStatus status = OpenModelSpaceRecord(AcDb::kForWrite, space);
    if (status != Acad::eOk) return status;
    AcDbObjectId added;
    status = space->appendAcDbEntity(added, entity);
    space->close();
    if (status != Acad::eOk) {
        acutPrintf(L"\nError - Cannot add to entity to model space: %s",
                   acadErrorStatusText(status));
        return status;
    }
    if (id) *id = added;
    return Acad::eOk;
}

Acad::ErrorStatus EraseEntityById(AcDbObjectId id) {
    AcDbObject* object = nullptr;
    Acad::ErrorStatus status = acdbOpenObject(object, id, AcDb::kForWrite);
    if (status != Acad::eOk) return status;
    status = object->erase();
    const Acad::ErrorStatus closed = object->close();
    return status != Acad::eOk ? status : closed;
}

int32_t GetEntityExtents(AcDbObjectId id, AcDbExtents* extents) {
    AcDbEntity* entity = nullptr;
    if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) return 0;
    const Acad::ErrorStatus status = entity->getGeomExtents(*extents);
    entity->close();
    return status == Acad::eOk ? 1 : 0;
}

bool IsOwnedBy(AcDbObjectId owner, AcDbObjectId object) {
    AcDbObject* opened = nullptr;
    if (acdbOpenObject(opened, object, AcDb::kForRead) != Acad::eOk) return false;
    const bool owned = opened->ownerId() == owner;
    opened->close();
    return owned;
}

int32_t CreateLayer(const wchar_t* name, int32_t colourIndex) {
    if (!name || !*name) return 0;
    AcDbDatabase* database = GetWorkingDatabase();
    if (!database) return 0;
    AcDbLayerTable* table = nullptr;
    if (database->getLayerTable(table, AcDb::kForWrite) != Acad::eOk || !table) return 0;
    if (table->has(name)) {
        table->close();
        return 1;
    }
    auto* layer = new AcDbLayerTableRecord();
    if (layer->setName(name) != Acad::eOk) {
        acutPrintf(L"Unable to set layer name: %s\n", name);
        delete layer;
        table->close();
        return 0;
    }
    layer->setIsFrozen(false);
    layer->setIsOff(false);
    layer->setIsLocked(false);  // a new record is not frozen in new viewports either
    AcCmColor colour;
    colour.setColorIndex(static_cast<int16_t>(colourIndex));
    layer->setColor(colour);
    AcDbObjectId linetype;
    if (!GetLinetypeId(kContinuous, &linetype)) {
        acutPrintf(L"Can't access line type: %s\n", kContinuous);
        delete layer;
        table->close();
        return 0;
    }
    layer->setLinetypeObjectId(linetype);
    AcDbObjectId added;
    const Acad::ErrorStatus status = table->add(added, layer);
    if (status == Acad::eOk) layer->close();
    table->close();
    if (status != Acad::eOk) {
        acutPrintf(L"Unable to add layer: %s\n", name);
        delete layer;
        return 0;
    }
    return 1;
}

int32_t GetLinetypeId(const wchar_t* name, AcDbObjectId* id) {
    AcDbDatabase* database = GetWorkingDatabase();
    AcDbLinetypeTable* table = nullptr;
    if (!database || database->getLinetypeTable(table, AcDb::kForRead) != Acad::eOk) {
        acutPrintf(L"Can't access line type table\n");
        return 0;
    }
    AcDbObjectId found;
    const Acad::ErrorStatus status = table->getAt(name, found);
    table->close();
    if (status != Acad::eOk) {
        acutPrintf(L"Can't access line type: %s\n", name);
        return 0;
    }
    *id = found;
    return 1;
}

int32_t RedrawEntity(AcDbObjectId id) {
    AcDbEntity* entity = nullptr;
    if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) return 0;
    entity->draw();
    entity->close();
    return 1;
}

const wchar_t* GetUnitName(int32_t code) {
    if (code < 1 || code > kLastUnitCode) return kUnitNames[0];
    return kUnitNames[code];
}

int32_t GetUnitConversionFactor(int32_t from, int32_t to, double* factor) {
    *factor = 1.0;
    double result = 1.0;
    if (acutCvUnit(1.0, GetUnitName(from), GetUnitName(to), &result) != RTNORM) return 0;
    *factor = result;
    return 1;
}

void PrintUnitConversion(int32_t from, int32_t to) {
    double factor = 1.0;
    GetUnitConversionFactor(from, to, &factor);
    acutPrintf(L"\t%s\t->\t%f\t->\t%s\n", GetUnitName(from), factor, GetUnitName(to));
}

void PrintUnitConversions() {
    constexpr int32_t kPairs[][2] = {{1, 5}, {5, 1}, {1, 4},  {4, 1}, {4, 5}, {5, 4}, {1, 2},
                                     {1, 3}, {1, 1}, {1, 10}, {5, 6}, {5, 7}, {5, 8}};
    for (const auto& pair : kPairs) PrintUnitConversion(pair[0], pair[1]);
}

int32_t MapUnitCode(int32_t code) {
    constexpr int32_t kMapped[] = {0, 4, 5, 6, 7, 1, 2, 10, 3, 8, 9};
    if (code >= 1 && code <= 10) return kMapped[code];
    if (code >= 11 && code <= kLastUnitCode) return code;
    return 0;
}

bool LoadSiblingModule(const wchar_t* fileName) {
    constexpr size_t kPathLength = 1024;
    wchar_t path[kPathLength] = {};
    if (acedFindFile(fileName, path, kPathLength) != RTNORM) {
        acutPrintf(L"\nCouldn't find path for ZUN module: %s", fileName);
        return false;
    }
    AcRxDynamicLinker* linker = AcRxDynamicLinker::cast(acrxSysRegistry()->at(L"DynamicLinker"));
    if (linker && linker->loadModule(path, true, false)) return true;
    acutPrintf(L"\nCould not load ZUN module: %s ", path);
    return false;
}

int32_t EditPenWidths() {
    RastSettings& settings = CurrentSettings();
    double widths[kCarriedPens];
    for (int32_t i = 0; i < kCarriedPens; ++i) widths[i] = settings.pens[i].width;
    for (;;) {
        ListPenWidths(widths);
        int entry = 0;
        const int asked = acedGetInt(GetPrompt(prompt::kPenEntryQuestion), &entry);
        if (asked == RTNONE)
            entry = 0;
        else if (asked == RTCAN)
            return 0;
        else if (asked != RTNORM) {
            ReportCommandError(GetPrompt(prompt::kPenEditorName), nullptr);
            return 0;
        }
        if (entry == 0) {
            for (int32_t i = 0; i < kCarriedPens; ++i) settings.pens[i].width = widths[i];
            return 1;
        }
        if (entry < 0 || entry > kEditedPens) {
            ShowBadPenInput();
            continue;
        }
        acedInitGet(0, nullptr);
        double width = 0.0;
        const int typed = acedGetReal(GetPrompt(prompt::kPenWidthQuestion), &width);
        if (typed == RTNONE || typed == RTCAN) continue;
        if (typed != RTNORM) {
            ReportCommandError(GetPrompt(prompt::kPenEditorName), nullptr);
            return 0;
        }
        if (width <= 0.0 || std::isinf(width)) {
            ShowBadPenInput();
            continue;
        }
        widths[entry - 1] = InInches() ? width : width / kMillimetresPerInch;
    }
}

int32_t NewImageDialog(int32_t* resolution, double* width, double* height, uint8_t* windowFlag) {
    *resolution = 0;
    *width = 0;
    *height = 0;
    *windowFlag = 0;
    const RastSettings& settings = CurrentSettings();
    NewImageRequest request;
    request.inches = settings.units == 1 ? 1 : 0;
    // Any limit set in the settings hands the dialog the one largest area it knows.
    request.largestArea = settings.maxImageArea == 0 ? 0 : kNewImageLargestArea;
    request.largestSide = kNewImageLargestSide;
    request.reserved = kNewImageReserved;
    PromptCallbacks prompts;
    prompts.mainPrompt = GetPrompt;
    prompts.dialogPrompt = GetDlgPrompt;
    if (ZunNewImageDialog(nullptr, &request, &prompts) == 0) {
        ReportSystemError(request.errorCode);
        return 0;
    }
    *resolution = static_cast<int32_t>(request.resolution);
    *width = request.width;
    *height = request.height;
    if (request.areaChoice == kNewImagePickArea) *windowFlag = 1;
    return 1;
}
