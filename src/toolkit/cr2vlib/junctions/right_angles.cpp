// Right-angle marking: a flat curve between two lines that turn by about a right angle is a
// rounded corner, and is drawn as an arc rather than as a line.
//
// The database is in plain form (pixels). At each end of a flat curve the continuing line is the
// line of that junction whose far end lies first when turning from the direction of the curve's
// centre; the turn from the line at the start to the line at the end is the difference of their
// direction codes, taken modulo a full turn (2147483647 codes).
#include <optional>

#include "toolkit/cr2vlib/junctions/junction_work.h"
#include "toolkit/cr2vlib/junctions/junctions.h"
#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/cr2vlib/vr_geometry.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::cr2vlib {

namespace {

constexpr std::int32_t kTurnLow = 477218589;   // 80 degrees
constexpr std::int32_t kTurnHigh = 596523234;  // 100 degrees
constexpr std::uint16_t kMetMark = 0x0001;     // a line already met in this walk

std::int32_t TurnCode(std::int32_t from, std::int32_t to) {
    std::int64_t d = std::int64_t{to} - from;
    if (d < 0) d += kVrFullTurnCode;
    return static_cast<std::int32_t>(d);
}

void ClearMetMarks(const VrRecord* junction) {
    const std::int32_t n = vrTopoRefCount(junction);
    for (std::int32_t i = 0; i < n; ++i)
        if (VrRecord* r = V_Get_topo_ref(junction, i))
            r->type &= static_cast<std::uint16_t>(~kMetMark);
}

// The direction code of the line that continues the record at the junction.
std::optional<std::int32_t> jpEndLine(const VrRecord* record, const VrRecord* junction) {
    if (!junction) return std::nullopt;
    const VrPoint centre{junction->centreX, junction->centreY};
    const std::int32_t towardsCurve = vrAngleCode(centre, {record->carrierX, record->carrierY});
    std::optional<std::int32_t> best;
    std::int32_t bestTurn = 0;
    const std::int32_t n = vrTopoRefCount(junction);
    for (std::int32_t i = 0; i < n; ++i) {
        VrRecord* line = V_Get_topo_ref(junction, i);
        if (!line || VrKind(line) != kVrLine) continue;
        // The far end; a line met a second time (a loop) is taken at its end point again.
        const bool atStart = line->startJunction == junction || (line->type & kMetMark) != 0;
        const VrPoint far = atStart ? VrPoint{line->x2, line->y2} : VrPoint{line->x1, line->y1};
        line->type |= kMetMark;
        const std::int32_t code = vrAngleCode(centre, far);
        const std::int32_t turn = TurnCode(towardsCurve, code);
        if (!best || turn < bestTurn) best = code, bestTurn = turn;
    }
    ClearMetMarks(junction);
    return best;
}

}  // namespace

void vrMarkRightAngleLines() {
    V_Open_scan(kind_mask::kFlatCurves, 1);
    for (VrRecord* r = V_Next_record(); r; r = V_Next_record()) {
        const auto atStart = jpEndLine(r, r->startJunction);
        if (!atStart) continue;
        const auto atEnd = jpEndLine(r, r->endJunction);
        if (!atEnd) continue;
        const std::int32_t turn = TurnCode(*atStart, *atEnd);
        if (turn >= kTurnLow && turn <= kTurnHigh) jpChangeKind(r, kVrArc);
    }
    V_Close_scan();
}

void vrRightAngleStage(VrDatabaseHandle* database) {
    if (database->stages.rightAngles)
        vrWarn("vrRightAngleStage", __LINE__, kestrix::log_code::kInternal,
               "vrRightAngleStage - right angles already marked");
    database->stages.rightAngles = 1;
    if (!database->objects) return;
    VrSelection selection(database);
    vrMarkRightAngleLines();
}

}  // namespace zun::cr2vlib
