// A quadtree of vector records by the places of their end points, for the stages that ask for
// the records near a line end without scanning the database.
//
// Coordinates are pixels. A record is held once in each distinct finest cell that holds one of its
// end points; a region search returns the records of every finest cell that meets a closed box,
// once per cell.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "toolkit/cr2vlib/vr_record.h"

namespace zun::cr2vlib {

inline constexpr std::uint32_t kVrOutsideKey = 15;
inline constexpr std::int32_t kVrQuadtreeMaxLevels = 12;
inline constexpr std::int32_t kVrSegmentCell = 32;

struct VrQuadBucket {
    VrQuadBucket* next = nullptr;
    std::int16_t count = 0;  // slots used so far, holes included
    std::int16_t compact = 1;
    VrRecord* slots[4] = {};
};

struct VrQuadNode {
    std::unique_ptr<VrQuadNode> children[4];
    VrQuadBucket* buckets = nullptr;
    ~VrQuadNode();
};

struct VrQuadtree {
    std::int32_t rootSize;
    std::int32_t finest;
    std::int32_t keyUnit;
    std::int32_t lastLevel;
    std::int32_t levelSizes[kVrQuadtreeMaxLevels];
    std::int32_t x0, x1, y0, y1;
    std::int32_t width, height;
    VrQuadNode root;
};

struct VrQuadSearch {
    std::vector<const VrQuadBucket*> buckets;
    std::size_t bucket = 0;
    std::int32_t slot = 0;
};

VrQuadtree* vrCreateQuadtree(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                             std::int32_t minimumCell);
std::uint32_t vrQuadtreePointKey(const VrQuadtree* tree, std::int32_t x, std::int32_t y);
void vrQuadtreeInsert(VrRecord* record, std::uint32_t key, VrQuadtree* tree);
void vrQuadtreeRemove(VrRecord* record, std::uint32_t key, VrQuadtree* tree);
VrQuadSearch* vrQuadtreeSearch(const VrQuadtree* tree, std::int32_t xa, std::int32_t ya,
                               std::int32_t xb, std::int32_t yb);
VrRecord* vrQuadtreeSearchNext(VrQuadSearch* cursor);
void vrQuadtreeSearchFree(VrQuadSearch* cursor);
void vrFreeQuadtree(VrQuadtree* tree);
// Trees of the unmarked records of kinds 1-3 (CAD) or 1-5 and 7-9 (map) of the selected list.
VrQuadtree* vrCreateCadSegmentQuadtree(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1,
                                       std::uint16_t y1);
VrQuadtree* vrCreateMapSegmentQuadtree(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1,
                                       std::uint16_t y1);

}  // namespace zun::cr2vlib
