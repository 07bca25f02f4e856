// The rasterisation run behind GRASTER, GBURN and the entity modes of the raster selection and
// GRUB: it chooses the entities, settles the pen width, brackets the drawing with the toolkit's
// begin and end of a rasterise run, counts the entities for the progress meter, walks each one
// and afterwards erases or keeps it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/cad/database_resbuf.h"

// Run modes.
inline constexpr int32_t kRunRasterize = 0;
inline constexpr int32_t kRunSelect = 2;

// The GRASTER body and GBURN's rasteriser.
int32_t RasterizeCommand();
// 1 when the run completed (also when entities failed), 0 when refused or cancelled.
int32_t Rasterization(int32_t mode);
// The counting pass over one entity: 1 at an end of block, 2 when a nested count failed, else 0.
int32_t CountRasterizeEntities(const ads_name entity);
// The next run takes every entity of the drawing.
void SetBurnAll(int32_t flag);

struct RunState {
    int32_t burnAll = 0;
    // Entities inside each block (upper-case name) of the run's counting pass, one cell's worth.
    std::unordered_map<std::wstring, int64_t> blockCounts;
};
RunState& Run();
