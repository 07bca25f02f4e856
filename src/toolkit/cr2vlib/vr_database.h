// The vector database: one list of object headers with their records, the objects set aside
// unvectorised, the extent of the vectorised area and the flags that keep stages from running
// twice. Functions here select the database in the record store around each use and put the
// previous selection back.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolkit/cr2vlib/vr_objects.h"
#include "toolkit/cr2vlib/vr_record.h"

namespace zun::cr2vlib {

inline constexpr std::uint8_t kVrCadDatabase = 1;
inline constexpr std::uint8_t kVrMapDatabase = 2;

// The flags that keep each stage from running twice on one database; they only go from 0 to 1.
struct VrStageFlags {
    std::int32_t junctionsProcessed;
    std::int32_t extendedInteger;
    std::int32_t mapRun;
    std::int32_t mapPolylineDeseg;
    std::int32_t mapSpatialDeseg;
    std::int32_t mapTopoPolylineDeseg;
    std::int32_t mapSpatialPolylineDeseg;
    std::int32_t mapTopoDeseg;
    std::int32_t topoDesegVec;
    std::int32_t topoDesegArc;
    std::int32_t spatialDesegVec;
    std::int32_t spatialDesegArc;
    std::int32_t cadRun;
    std::int32_t arrowheads;
    std::int32_t rightAngles;
};

struct VrDatabaseHandle {
    std::uint8_t type;
    VrRecord* objects;   // first object header, or null
    VrObject* setAside;  // objects kept unvectorised
    std::uint16_t xmin, ymin, xmax, ymax;
    VrStageFlags stages;
};

// The result of a recognition run: the kept objects and the small ones.
struct VrRecogResult {
    VrDatabaseHandle* kept;
    VrDatabaseHandle* small;
};

VrDatabaseHandle* vrCreateVrDatabaseHandle();
VrRecord* vrAddObject(VrRecord* header, VrDatabaseHandle* database);
void vrRemoveFirstObject(VrDatabaseHandle* database);
std::int32_t vrVrObjectEmpty(const VrRecord* header);
void vrOpenScan(VrDatabaseHandle* database, VrKindMask mask);
VrRecord* vrNextRecord();
void vrCloseScan();
// Re-fits the topology of each object on its own when the database holds desegmented records.
void vrRefitObjects(VrDatabaseHandle* database);
// Runs the short-link merge over the database's objects.
void vrMergeShortLinks(VrDatabaseHandle* database);
void vrFreeDatabase(VrDatabaseHandle* database);
// Frees the records of the chains of the given kinds (the rest go with the pool heap), the
// headers, the set-aside objects and the handle.
void vrFreeDatabaseKinds(VrDatabaseHandle* database, const std::uint16_t* kinds,
                         std::size_t kindCount);
void vrFreeRecogResult(VrRecogResult* result);

// Saves the store's selection and selects a database; the destructor puts the selection back.
class VrSelection {
public:
    explicit VrSelection(VrDatabaseHandle* database, bool firstAsCurrent = true);
    ~VrSelection();
    VrSelection(const VrSelection&) = delete;
    VrSelection& operator=(const VrSelection&) = delete;

private:
    VrDatabaseHandle* database_;
    VrRecord* savedList_;
    VrRecord* savedCurrent_;
};

// Works on one object alone: a copy of its header, with no links to the other objects, becomes the
// selected object list and the current object, so that scans see that object only. The
// destructor writes the copy's chains back into the header, which keeps its own links, and puts
// the previous selection back.
class VrObjectAlone {
public:
    explicit VrObjectAlone(VrRecord* header);
    ~VrObjectAlone();
    VrObjectAlone(const VrObjectAlone&) = delete;
    VrObjectAlone& operator=(const VrObjectAlone&) = delete;

private:
    VrRecord* header_;
    VrRecord copy_;
    VrRecord* savedList_;
    VrRecord* savedCurrent_;
};

}  // namespace zun::cr2vlib
