// Draw order, isolation and image writing: which of two image entities is drawn on top (the
// selection clone over the edited image), hiding every other model-space entity around one
// entity and showing them again, and writing an image of the imaging library to a file with an
// image definition's resolution.
#pragma once

#include <cstdint>

#include "platform/cad/editor.h"
#include "platform/imaging/image.h"
#include "platform/imaging/image_file.h"

// Model space's draw-order table, open for write, with the document lock taken to change it.
// Closing (or destroying) closes the table first and then releases the lock.
class SortentsTableHandle {
public:
    SortentsTableHandle() = default;
    ~SortentsTableHandle() { Close(); }
    SortentsTableHandle(const SortentsTableHandle&) = delete;
    SortentsTableHandle& operator=(const SortentsTableHandle&) = delete;
    AcDbSortentsTable* operator->() const { return table_; }
    AcDbSortentsTable* get() const { return table_; }
    void Close();
    // Filled by GetModelSpaceSortentsTable.
    void Hold(AcDbSortentsTable* table, AcApDocument* lockedDocument);

private:
    AcDbSortentsTable* table_ = nullptr;
    AcApDocument* lockedDocument_ = nullptr;
};

// True with the table (created when missing); false after a diagnostic, with no lock left.
bool GetModelSpaceSortentsTable(SortentsTableHandle* table);
// Puts the two entities in this order (first below second) at the places they held together;
// prints the host's reason when that fails.
void SetRelativeDrawOrder(AcDbObjectId first, AcDbObjectId second);
// Moves the entity to the top of model space's draw order; prints the reason when that fails.
void MoveToTopDrawOrder(AcDbObjectId id);
// The owner block's draw-order table, open for write (created when missing), or null.
AcDbSortentsTable* GetOwnerSortentsTable(AcDbObject* object);
int32_t MoveToBottomDrawOrder(AcDbObjectId id);
void EnsureSortentsAll();
void SetSortents(int32_t value);

// Flag 0 hides every other visible model-space entity and lists those that were hidden already;
// flag 1 shows every entity that is not in the list. 1 when model space could be walked.
int32_t IsolateModelSpaceEntity(AcDbObjectId entity, AcDbObjectIdArray* hidden, int32_t restore);
int32_t SetEntitiesVisible(const AcDbObjectIdArray& ids, int32_t visible);

// The format code answered for every image.
int32_t QueryImageFileFormat(const Atil::Image* image, int32_t* flags);
// Writes the image in the format its path's extension names, with the definition's resolution;
// 1 when it was written. The format name and code are not used. An exception of the writer is
// reported on the command line and gives 0; `status`, when given, receives the writer's answer.
int32_t WriteAtilImageToFile(const AcDbRasterImageDef* definition, const Atil::Image* image,
                             const wchar_t* path, const wchar_t* formatName, int32_t formatCode,
                             Atil::FileStatus* status = nullptr);
int32_t MapImageCodeA(int32_t code);
int32_t MapImageCodeB(int32_t code);
