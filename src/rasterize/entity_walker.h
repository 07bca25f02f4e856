// The entity walker: takes one entity of the drawing by name, settles its colour, linetype and
// pen, and hands it to the drawing path of its kind. Block references are entered with one
// transform link per insert (and per cell of a multiple insert); kinds that cannot be drawn
// directly are exploded by the host and their pieces walked and erased.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/cad/database.h"
#include "platform/cad/database_resbuf.h"
#include "rasterize/text_transform.h"

// Walk outcomes.
inline constexpr int32_t kWalkDrawn = 0;
inline constexpr int32_t kWalkEndOfBlock = 1;
inline constexpr int32_t kWalkFailed = 2;
inline constexpr int32_t kWalkSkipped = 4;
inline constexpr int32_t kWalkExploded = 5;

// Run mode flags of the walk.
inline constexpr int32_t kWalkSelect = 0;
inline constexpr int32_t kWalkRasterize = 1;

// The most blocks the walk enters one inside another: an insert deeper than this is refused with a
// message, for each level costs the walk some of the command thread's stack. No real drawing
// nests a tenth as deep.
inline constexpr int32_t kMostBlockNesting = 1000;

// Entity type codes of the walker's type table.
enum EntityTypeCode : int32_t {
    kTypePolyline = 0,
    kTypeArc = 1,
    kTypeCircle = 2,
    kTypeLine = 3,
    kTypeInsert = 4,
    kTypeEndBlock = 5,
    kTypeShape = 6,
    kTypeText = 7,
    kTypeDimension = 8,
    kTypePoint = 9,
    kTypeSolid = 10,
    kTypeTrace = 11,
    kTypeAttributeDefinition = 12,
    kTypeAttribute = 13,
    kTypeSequenceEnd = 14,
    kTypeMText = 15,
    kTypeEllipse = 17,
    kTypeRay = 19,
    kTypeXline = 20,
    kTypeSpline = 21,
    kTypeTolerance = 22,
    kTypeLwPolyline = 23,
    kTypeHatch = 24,
    kTypeNothing = 29,
};

int32_t RasterizeEntities(const ads_name entity, const TextTransform* chain, int32_t runMode,
                          int32_t inheritedColor, const std::wstring& inheritedLinetype,
                          int32_t topLevel);
// One entity by id, drawn in rasterise mode; with `bracket` inside its own begin and end of a
// rasterise run. False when the id names no entity or the entity could not be drawn.
bool RasterizeObjectId(AcDbObjectId id, bool bracket);
// The pen in pixels that a top-level walk in rasterise mode starts the entity with.
int32_t EntityPenSize(AcDbObjectId id);
// The pen in pixels of a colour: its pen-table width, else the run mode's pen width.
int32_t PenSizeForColor(int32_t color, int32_t runMode);
// nearest(x): half away from zero.
int32_t NearestInteger(double value);

// The walker's module state shared with the run and the text paths.
struct WalkerState {
    int32_t blockDepth = 0;      // block levels entered
    int64_t entityCount = 0;     // entities the run will draw, at least 1
    int64_t remainingCount = 0;  // entity count minus the entities drawn so far
    int32_t shownPercent = -1;   // the percentage last sent to the status bar
    // The blocks being walked, outermost first, in upper case: a block met again inside itself
    // is refused, for it would be walked for ever.
    std::vector<std::wstring> openBlocks;
    // The user broke off the run (Ctrl-C); every loop of the walk stops.
    bool userBreak = false;
    bool haveSelection = false;  // a run is on and `selection` holds its set
    ads_name selection = {0, 0};
    // The entity names of the set, for membership tests in constant time.
    std::unordered_set<int64_t> members;
};
WalkerState& Walker();
// The block names compared as the block table compares them.
std::wstring BlockKey(const std::wstring& name);
// Whether the named block is being walked already.
bool IsOpenBlock(const std::wstring& key);
// Whether the user broke off the run; the first call that sees the break says so.
bool RunBroken();
