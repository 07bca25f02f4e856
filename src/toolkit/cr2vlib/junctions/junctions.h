// The junction stages of the vectoriser: reducing segments to one owner, converting a database
// to the extended-integer form (1/1024 pixel), marking right angles and resolving every junction
// so that record ends meet exactly.
//
// Each function works on the object list and current object that the caller selected in the
// record store, except `vrRightAngleStage`, which selects its database itself.
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_database.h"
#include "toolkit/cr2vlib/vr_record.h"

namespace zun::cr2vlib {

// Keeps, on every marked line, flat curve and arc with several owners, the owner whose fit rests
// on the most pixels (the earlier one on a tie).
void jpSelectBestLinks();

// Converts every record of the selected object list to the extended form (coordinates shifted
// left by 10, flag 0x200, one owner) and sets the geometry tolerance to one pixel. A database is
// converted once; the caller keeps that promise with the database's stage flag.
void vrConvertToExtendedInteger();

// Sets the database's right-angle flag and turns flat curves between two roughly perpendicular
// lines into arcs. The database is in plain form.
void vrRightAngleStage(VrDatabaseHandle* database);
void vrMarkRightAngleLines();

// Resolves the junctions of the selected, extended database: record ends meet at their
// junctions, records passing through new junctions are split there, crossovers become ordinary
// records and composed records are dissolved. Internal inconsistencies end the run (Err_Rtn).
void jpProcessJunctions();

}  // namespace zun::cr2vlib
