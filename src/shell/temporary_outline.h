// The temporary outline drawn while a polygon or fence is picked: one ordinary model-space line
// entity for each picked edge, erased again on every way out of the question.
#pragma once

#include <array>
#include <cstdint>

#include "platform/cad/database.h"
#include "toolkit/kestrix/rast/packet_geometry.h"

inline constexpr int32_t kOutlineSlots = 129;

struct TemporaryOutlineState {
    int32_t count = 0;  // points taken; 0 when idle
    // The line that ends at point k is at index k.
    std::array<AcDbObjectId, kOutlineSlots> lines;
    gPoint last;  // UCS
};

TemporaryOutlineState& TemporaryOutline();

// Adds a point given in pixels: from the second point on, a line from the last point to it.
// Returns the new point count.
int32_t AddTemporaryOutlinePoint(double pixelX, double pixelY);
// Erases every line of the outline; the outline is idle afterwards.
void EraseTemporaryOutline();
// Draws one line in model space and records it at the index of the outline count.
void AddTemporaryLine(const gPoint& from, const gPoint& to);
// The normal of the database's paper-space UCS, normalised.
void GetPaperSpaceUcsNormal(AcDbDatabase* database, AcGeVector3d* normal);
