// The groups that many kinds of entity share, read and written one way: a point or a vector as
// three groups (x at the base code, y at base + 10, z at base + 20), the extrusion direction
// (210, left out when it is the z axis), and the walk over a kind's own groups after the common
// part of every entity.
#pragma once

#include <cstdint>

#include "platform/cad/database_internal.h"

namespace zun::cad {

inline constexpr int16_t kNormalGroup = 210;

// Calls `handle` with each group of the kind's own part (subclass markers passed over).
template <typename Handler>
void ReadOwnGroups(AcDbDxfFiler* filer, Handler&& handle) {
    while (const DxfGroup* g = filer->next()) {
        if (g->code == 100) continue;
        handle(*g);
    }
}

// True when the group is one of the three of `base`, which it then sets.
inline bool ReadCoordinate(const DxfGroup& g, int16_t base, AcGePoint3d& p) {
    if (g.code == base)
        p.x = g.asDouble();
    else if (g.code == base + 10)
        p.y = g.asDouble();
    else if (g.code == base + 20)
        p.z = g.asDouble();
    else
        return false;
    return true;
}

inline bool ReadVector(const DxfGroup& g, int16_t base, AcGeVector3d& v) {
    if (g.code == base)
        v.x = g.asDouble();
    else if (g.code == base + 10)
        v.y = g.asDouble();
    else if (g.code == base + 20)
        v.z = g.asDouble();
    else
        return false;
    return true;
}

inline bool ReadNormal(const DxfGroup& g, AcGeVector3d& normal) {
    return ReadVector(g, kNormalGroup, normal);
}

// The extrusion direction once read: a unit vector, the z axis when the file gave none usable.
inline void SettleNormal(AcGeVector3d& normal) {
    if (normal.isZeroLength()) normal = AcGeVector3d::kZAxis;
    normal.normalize();
}

inline void WriteNormal(AcDbDxfFiler* filer, const AcGeVector3d& normal) {
    if (normal != AcGeVector3d::kZAxis) filer->writeVector3d(kNormalGroup, normal);
}

}  // namespace zun::cad
