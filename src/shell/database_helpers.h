// Small operations over the host's drawing database and system variables that many commands
// share: the working database, model space, appending and erasing entities, layers and linetypes,
// drawing units, loading a sibling module and the command-line editor of the pen widths.
#pragma once

#include <cstdint>

#include "platform/cad/editor.h"

AcDbDatabase* GetWorkingDatabase();
int32_t GetDocumentCount();

Acad::ErrorStatus GetModelSpaceId(AcDbObjectId* id);
// Open in `mode`, for the caller to close; null after a diagnostic.
AcDbBlockTableRecord* OpenModelSpace(AcDb::OpenMode mode);
// The entity stays open for the caller to close.
Acad::ErrorStatus AddEntityToModelSpace(AcDbObjectId* id, AcDbEntity* entity);
Acad::ErrorStatus EraseEntityById(AcDbObjectId id);
int32_t GetEntityExtents(AcDbObjectId id, AcDbExtents* extents);
bool IsOwnedBy(AcDbObjectId owner, AcDbObjectId object);
// 1 when the layer exists or was made (not frozen, on, unlocked, CONTINUOUS, the colour).
int32_t CreateLayer(const wchar_t* name, int32_t colourIndex);
int32_t GetLinetypeId(const wchar_t* name, AcDbObjectId* id);
int32_t RedrawEntity(AcDbObjectId id);

// The unit names of the host's insertion-unit codes; "Inch" for codes outside 1 to 20.
const wchar_t* GetUnitName(int32_t code);
int32_t GetUnitConversionFactor(int32_t from, int32_t to, double* factor);
void PrintUnitConversion(int32_t from, int32_t to);
void PrintUnitConversions();
int32_t MapUnitCode(int32_t code);

bool LoadSiblingModule(const wchar_t* fileName);

// 1 when the user stores the widths, 0 on cancel or error.
int32_t EditPenWidths();
// The new-image dialog: 1 with the resolution (dots per inch), the size in pixels and the flag
// that asks for the area to be picked in the drawing; 0 after a cancel or a failure.
int32_t NewImageDialog(int32_t* resolution, double* width, double* height, uint8_t* windowFlag);
