// Best-link selection: a segment that desegmentation left under several composed records keeps
// only the one whose fit rests on the most pixels, so that the extended form, which has room for
// one owner, carries the best supported one.
#include <initializer_list>

#include "toolkit/cr2vlib/junctions/junctions.h"
#include "toolkit/cr2vlib/vr_store.h"

namespace zun::cr2vlib {

namespace {

std::int32_t SupportOf(const VrRecord* owner) {
    return owner->regres ? static_cast<std::int32_t>(owner->regres->n) : 0;
}

// The owner with the strictly largest support, the first one when none has any.
void KeepBestOwner(VrRecord* record) {
    VrRecord* best = record->owners[0];
    std::int32_t bestSupport = 0;
    for (std::int32_t i = 0; i < kVrOwnerSlots && record->owners[i]; ++i) {
        const std::int32_t support = SupportOf(record->owners[i]);
        if (support > bestSupport) {
            bestSupport = support;
            best = record->owners[i];
        }
    }
    record->owners[0] = best;
    for (std::int32_t i = 1; i < kVrOwnerSlots; ++i) record->owners[i] = nullptr;
}

}  // namespace

void jpSelectBestLinks() {
    for (const std::uint16_t kind : {kVrLine, kVrFlatCurve, kVrArc}) {
        V_Open_scan(static_cast<VrKindMask>(1u << kind), 0);
        for (VrRecord* r = V_Next_record(); r; r = V_Next_record()) {
            if (VrIsMarked(r) && r->owners[1]) KeepBestOwner(r);
        }
        V_Close_scan();
    }
}

}  // namespace zun::cr2vlib
