// The database consistency checker: walks every object, chain and record of a vector database
// and tests the invariants of the record store, printing one line for each violation.
//
// It sits behind a debug switch that is off in normal runs; while off, both entry points report
// a consistent database at once. Tests switch it on as an oracle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/cr2vlib/vr_database.h"
#include "toolkit/cr2vlib/vr_record.h"

namespace zun::cr2vlib {

inline constexpr std::int16_t kVrCheckLenient = 214;  // above: repeated references allowed
inline constexpr std::int16_t kVrCheckMapLevel = 350;

void DBG_set_debug_switch(std::uint32_t on);
std::uint32_t DBG_debug_switch();
// 1 when the selected object list is consistent (or the switch is off), else 0.
std::int32_t DBG_check_database(std::int16_t level);
std::int32_t DBG_vr_data_consistent(const char* sourceFile, std::int32_t line,
                                    VrDatabaseHandle* database);
VrRecord* DBG_Get_topo_ref(const VrRecord* record, std::int32_t index);
// The messages of the last check, for tests.
const std::vector<std::string>& DBG_last_messages();

}  // namespace zun::cr2vlib
