// Naming an image entity: the qualifying entities of the drawing counted by kind (bitonal,
// colour, embedded bitonal), the only candidate taken when there is one, and otherwise the
// image-list dialog or a pick in the drawing. Entities are found from their definitions: each
// definition's persistent definition reactors are owned by the entities that show it. An entity
// qualifies when it is not erased and its layer is not locked.
#pragma once

#include <cstdint>
#include <string>

#include "platform/cad/database_image.h"

// Kinds a selection takes.
inline constexpr int32_t kSelectBitonal = 1;
inline constexpr int32_t kSelectColour = 2;
inline constexpr int32_t kSelectAny = 3;
inline constexpr int32_t kSelectEmbedded = 4;

class CIsmSelectObject {
public:
    CIsmSelectObject() { Reset(); }
    virtual ~CIsmSelectObject() = default;
    void Reset();
    int32_t Select();
    AcDbObjectId GetImageDefId(AcDbObjectId* id);

    int32_t mode = kSelectBitonal;
    int32_t loadedOnly = 1;
    int32_t kindFilter = 3;
    int32_t dialogAllowed = 1;
    int32_t bitonalCount = 0, colourCount = 0, embeddedCount = 0;
    AcDbObjectId selected;
    AcDbObjectIdArray bitonalIds, colourIds, embeddedIds;

private:
    int32_t ScanImages();
};

// The image-list record the dialog fills and answers.
struct ImageListRecord;
using ImageListFill = int32_t (*)(ImageListRecord* record, void* list);
struct ImageListRecord {
    ImageListFill fill = nullptr;
    int32_t mode = 0;
    int32_t allEntities = 0;
    void* reserved = nullptr;
    int64_t chosenId = 0;
    int32_t rowCount = 0;
    int32_t nothingChosen = 0;
};

int32_t ScanPersistentReactors(AcDbRasterImageDef* definition, AcDbObjectId* entity);
int32_t FindFirstImage(AcDbObjectId* bitonal, AcDbObjectId* colour, int32_t* bitonalCount,
                       int32_t* colourCount);
int32_t FindOnlyImage(AcDbObjectId* id, int32_t preferBitonal, int32_t* bitonalCount,
                      int32_t* colourCount);
int32_t CountImageEntities(int32_t* count);
int32_t RunImageListDialog(AcDbObjectId* id, int32_t mode, int32_t allEntities);
int32_t FillImageList(ImageListRecord* record, void* list);
bool FindUnlockedImageOfDef(AcDbRasterImageDef* definition, AcDbObjectIdArray* ids);
// 1 when the object opens as an entity of the class (or a class derived from it) and is not
// erased.
int32_t IsEntityOfClass(AcDbObjectId id, const AcRxClass* type);
// 1 when one of the object's persistent reactors is such an entity; `found` is the last one.
int32_t FindReactorEntityOfClass(AcDbObjectId id, const AcRxClass* type, AcDbObjectId* found);
int32_t PickImageOfClass(AcDbObjectId* id, const wchar_t* prompt, const AcRxClass* cls,
                         int32_t highlight);
int32_t PickImageByKind(AcDbObjectId* id, const wchar_t* prompt, int32_t bitonal);
int32_t PickTextEntity(AcDbObjectId* id, const wchar_t* prompt, int32_t flag);
const wchar_t* FileNamePart(const wchar_t* path);
void EnsureImageDefUnits(AcDbRasterImageDef* definition);
int32_t PrintImageInfo();
