// Lookups on image definitions and the entities that show them: the definition an entity shows,
// the names a definition goes by (its key in the host's image dictionary, its file), whether it
// is embedded or modified; and the purge of the definitions that no entity shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/cad/database_image.h"

// 1 with the definition of the image entity; 0 for a null id or an entity that does not open.
int32_t GetImageDefIdOfEntity(AcDbObjectId entity, AcDbObjectId* definition);
// The definition's key in the host's image dictionary, or none.
std::optional<std::wstring> GetImageDictionaryName(AcDbObjectId definition);
std::optional<std::wstring> GetImageEntityName(AcDbObjectId entity);
// An embedded definition's dictionary key (its file name when it has none), else its file.
std::optional<std::wstring> GetImageFileName(AcDbObjectId definition);

bool IsEmbeddedImageDef(const AcDbRasterImageDef* definition);
int32_t QueryImageDefEmbedded(AcDbObjectId definition, int32_t* embedded);
int32_t IsImageDefModified(AcDbObjectId definition, int32_t* modified);

// Erases the image definitions that no entity shows and that are not embedded.
void PurgeUnusedImageDefs();
