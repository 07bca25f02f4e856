// The database consistency checker (see vr_checker.h).
#include "toolkit/cr2vlib/vr_checker.h"

#include <cstdarg>
#include <cstdio>
#include <map>

#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::cr2vlib {

namespace kx = zun::kestrix;

namespace {

constexpr std::uint32_t kPlainMax = 0xffff;
constexpr std::uint32_t kExtendedMax = 0x3fffc00;
constexpr std::uint16_t kMinWidth = 10;
constexpr std::int32_t kConsistencyLine = 212;
constexpr VrKindMask kAtBlob = 0x65fe;        // kinds 1-8, 10, 13, 14
constexpr VrKindMask kAtNode = 0x45fe;        // kinds 1-8, 10, 14
constexpr VrKindMask kBackPointing = 0x005e;  // 1, 2, 3, 4, 6

struct CheckerState {
    std::uint32_t debugSwitch = 0;
    std::int16_t level = 0;
    bool consistent = true;
    char buffer[512] = {};
    std::vector<std::string> messages;
};
CheckerState& Checker() {
    static CheckerState state;
    return state;
}

unsigned long Addr(const void* p) {
    return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(p) & 0xffffffffu);
}

void Violation(const char* format, ...) {
    CheckerState& c = Checker();
    va_list args;
    va_start(args, format);
    std::vsnprintf(c.buffer, sizeof c.buffer, format, args);
    va_end(args);
    c.consistent = false;
    c.messages.emplace_back(c.buffer);
    std::fputs(c.buffer, stdout);
}

bool IsKind(const VrRecord* r, std::uint16_t kind) {
    return r && VrKind(r) == kind;
}
bool IsJunction(const VrRecord* r) {
    return IsKind(r, kVrBlob) || IsKind(r, kVrNode);
}

std::uint32_t Limit(const VrRecord* r) {
    return VrIsExtended(r) ? kExtendedMax : kPlainMax;
}

void RecordCheck(const VrRecord* r);

void OwnersCheck(const VrRecord* r) {
    const std::int32_t slots = VrIsExtended(r) ? 1 : kVrOwnerSlots;
    bool empty = false;
    for (std::int32_t k = 0; k < slots; ++k) {
        const VrRecord* o = r->owners[k];
        if (!o) {
            empty = true;
            continue;
        }
        if (empty) Violation("DBG: line 0x%lx has NULL owner\n", Addr(r));
        const std::uint16_t kind = VrKind(o);
        if (kind != kVrDesegLine && kind != kVrDesegFlatCurve && kind != kVrDesegArc &&
            kind != kVrDesegCircle) {
            Violation("DBG: line 0x%lx has owner 0x%lx of wrong type\n", Addr(r), Addr(o));
            continue;
        }
        RecordCheck(o);
    }
}

void RecordCheck(const VrRecord* r) {
    const std::uint16_t kind = VrKind(r);
    if (kind == kVrBlob || kind == kVrNode) {
        if (r->width < kMinWidth)
            Violation("DBG: record 0x%lx has invalid width 0x%lx\n", Addr(r),
                      static_cast<unsigned long>(r->width));
        if (static_cast<std::uint32_t>(r->centreX) > Limit(r))
            Violation("DBG: record 0x%lx has invalid center x 0x%lx\n", Addr(r),
                      static_cast<unsigned long>(static_cast<std::uint32_t>(r->centreX)));
        if (static_cast<std::uint32_t>(r->centreY) > Limit(r))
            Violation("DBG: record 0x%lx has invalid center y 0x%lx\n", Addr(r),
                      static_cast<unsigned long>(static_cast<std::uint32_t>(r->centreY)));
        return;
    }
    if (kind >= kVrLinestyle && kind != kVrPolyline) return;  // 11, 13, 14, 15
    if (kind == kVrLine || kind == kVrFlatCurve || kind == kVrArc || kind == kVrCircle)
        OwnersCheck(r);
    if (kind != kVrCurve && kind != kVrPolyline && r->regres && r->regres->n > kPlainMax)
        Violation("DBG: record 0x%lx has invalid regres data\n", Addr(r));
    if (r->width < kMinWidth)
        Violation("DBG: record 0x%lx has invalid width 0x%lx\n", Addr(r),
                  static_cast<unsigned long>(r->width));
    if (VrIsExtended(r)) {
        const char* names[4] = {"start x", "start y", "end x", "end y"};
        const std::int32_t values[4] = {r->x1, r->y1, r->x2, r->y2};
        for (int k = 0; k < 4; ++k)
            if (static_cast<std::uint32_t>(values[k]) > kExtendedMax)
                Violation("DBG: record 0x%lx has invalid %s 0x%lx\n", Addr(r), names[k],
                          static_cast<unsigned long>(static_cast<std::uint32_t>(values[k])));
    }
}

// How often the junction refers to the record.
std::int32_t Times(const VrRecord* j, const VrRecord* r) {
    std::int32_t n = 0;
    const std::int32_t count = IsKind(j, kVrNode) ? 2 : j->refCount;
    for (std::int32_t i = 0; i < count; ++i) n += DBG_Get_topo_ref(j, i) == r;
    return n;
}

void BlobSlots(const VrRecord* blob) {
    const std::int32_t n = blob->refCount;
    for (std::int32_t i = 0; i < kVrBlobInlineRefs; ++i) {
        const VrRecord* ref = blob->refs[i];
        if (i >= n) {
            if (ref) Violation("DBG: blob 0x%lx has too many links 0x%lx\n", Addr(blob), Addr(ref));
            continue;
        }
        if (!ref)
            Violation("DBG: junction 0x%lx points to null link #%d\n", Addr(blob), i);
        else if (!VrKindIn(ref, kAtBlob))
            Violation("DBG: junction 0x%lx points to link 0x%lx #%d of wrong type\n", Addr(blob),
                      Addr(ref), i);
        else
            RecordCheck(ref);
    }
    const std::int32_t needed = vrContinuationsFor(n);
    std::int32_t index = kVrBlobInlineRefs, have = 0;
    for (const VrBlobContinuation* c = blob->continuation; c; c = c->next, ++have) {
        if (have >= needed) {
            Violation("DBG: blob 0x%lx has too many continue records 0x%lx\n", Addr(blob), Addr(c));
            break;
        }
        for (std::int32_t s = 0; s < kVrContinuationRefs; ++s, ++index) {
            const VrRecord* ref = c->refs[s];
            if (index >= n) {
                if (ref)
                    Violation("DBG: blob 0x%lx has too many links 0x%lx\n", Addr(blob), Addr(ref));
                continue;
            }
            if (!ref)
                Violation("DBG: junction 0x%lx points to null link #%d\n", Addr(blob), index);
            else if (!VrKindIn(ref, kAtBlob))
                Violation("DBG: junction 0x%lx points to link 0x%lx #%d of wrong type\n",
                          Addr(blob), Addr(ref), index);
            else
                RecordCheck(ref);
        }
    }
    if (have < needed) Violation("DBG: blob 0x%lx has insufficient continue records\n", Addr(blob));
}

void BlobBackReferences(const VrRecord* blob) {
    std::map<const VrRecord*, std::int32_t> counts;
    for (std::int32_t i = 0; i < blob->refCount; ++i)
        if (const VrRecord* r = DBG_Get_topo_ref(blob, i)) ++counts[r];
    for (const auto& [r, k] : counts) {
        if (IsKind(r, kVrCrossover)) {
            if (k != 2)
                Violation("DBG: junction 0x%lx points to crossover 0x%lx an invalid nr of times\n",
                          Addr(blob), Addr(r));
            if (r->crossBlob != blob)
                Violation("DBG: crossover 0x%lx does not point back to junction 0x%lx\n", Addr(r),
                          Addr(blob));
        } else if (k % 2 == 1 && r->startJunction != blob && r->endJunction != blob) {
            Violation("DBG: link 0x%lx does not point back to junction 0x%lx\n", Addr(r),
                      Addr(blob));
        }
    }
}

void NodeBackReferences(const VrRecord* node) {
    const VrRecord* a = node->refs[0];
    const VrRecord* b = node->refs[1];
    if (a == b) return;
    for (const VrRecord* r : {a, b})
        if (r && r->startJunction != node && r->endJunction != node)
            Violation("DBG: link 0x%lx does not point back to junction 0x%lx\n", Addr(r),
                      Addr(node));
}

template <typename Fn>
void ForEachChain(std::uint16_t kind, Fn fn) {
    for (VrRecord* o = V_Get_object_list()->next; o; o = o->next)
        for (VrRecord* r = o->chains[kind]; r; r = r->next) fn(r);
}

void LinkCheck(const VrRecord* r) {
    const char* names[2] = {"start", "end"};
    const VrRecord* ends[2] = {r->startJunction, r->endJunction};
    bool bothJunctions = true;
    for (int k = 0; k < 2; ++k) {
        if (!ends[k]) {
            Violation("DBG: link 0x%lx points to null %s junction\n", Addr(r), names[k]);
            bothJunctions = false;
        } else if (!IsJunction(ends[k])) {
            Violation("DBG: link 0x%lx points to %s junction 0x%lx of wrong type\n", Addr(r),
                      names[k], Addr(ends[k]));
            bothJunctions = false;
        } else {
            RecordCheck(ends[k]);
        }
    }
    if (!bothJunctions || !VrKindIn(r, kBackPointing)) return;
    const bool strict = Checker().level <= kVrCheckLenient;
    auto check = [&](const VrRecord* j, std::int32_t wanted) {
        const std::int32_t n = Times(j, r);
        if (n < wanted)
            Violation(wanted == 2
                          ? "DBG: junction 0x%lx does not point to link 0x%lx enough times\n"
                          : "DBG: junction 0x%lx does not point back to link 0x%lx\n",
                      Addr(j), Addr(r));
        else if (strict && n > wanted)
            Violation("DBG: junction 0x%lx points to link 0x%lx too many times\n", Addr(j),
                      Addr(r));
    };
    if (ends[0] == ends[1]) {
        check(ends[0], 2);
    } else {
        check(ends[0], 1);
        check(ends[1], 1);
    }
}

bool NodeRefersTo(const VrRecord* node, const VrRecord* r) {
    return node->refs[0] == r || node->refs[1] == r;
}

// A curve's end line hangs on its junction through the curve, which is its start junction.
const VrRecord* AsReferenced(const VrRecord* link) {
    return IsKind(link->startJunction, kVrCurve) ? link->startJunction : link;
}

// The crossover's two links, its intermediate vector, its blob and the vector's two nodes.
void CrossoverCheck(const VrRecord* x) {
    const char* linkNames[2] = {"link1", "link2"};
    const VrRecord* links[2] = {x->link1, x->link2};
    for (int k = 0; k < 2; ++k) {
        if (!links[k])
            Violation("DBG: crossover 0x%lx points to null %s\n", Addr(x), linkNames[k]);
        else if (!VrKindIn(links[k], kind_mask::kAllLines))
            Violation("DBG: crossover 0x%lx points to %s 0x%lx of wrong type\n", Addr(x),
                      linkNames[k], Addr(links[k]));
        else
            RecordCheck(links[k]);
    }
    const VrRecord* vector = x->intvec;
    const bool vectorValid = vector && IsKind(vector, kVrLine);
    if (!vector)
        Violation("DBG: crossover 0x%lx points to null intvec\n", Addr(x));
    else if (!vectorValid)
        Violation("DBG: crossover 0x%lx points to intvec 0x%lx of wrong type\n", Addr(x),
                  Addr(vector));
    else
        RecordCheck(vector);
    const VrRecord* blob = x->crossBlob;
    if (!blob) {
        Violation("DBG: crossover 0x%lx points to null blob\n", Addr(x));
    } else if (!IsKind(blob, kVrBlob)) {
        Violation("DBG: crossover 0x%lx points to blob 0x%lx of wrong type\n", Addr(x), Addr(blob));
    } else {
        if (Times(blob, x) == 0)
            Violation("DBG: blob 0x%lx does not point back to crossover 0x%lx\n", Addr(blob),
                      Addr(x));
        BlobBackReferences(blob);
    }
    if (!vectorValid) return;
    const char* nodeNames[2] = {"node1", "node2"};
    const VrRecord* nodes[2] = {vector->startJunction, vector->endJunction};
    for (int k = 0; k < 2; ++k) {
        const VrRecord* node = nodes[k];
        if (!node) {
            Violation("DBG: intvec 0x%lx points to null %s\n", Addr(vector), nodeNames[k]);
            continue;
        }
        if (!IsKind(node, kVrNode)) {
            Violation("DBG: intvec 0x%lx points to %s 0x%lx of wrong type\n", Addr(vector),
                      nodeNames[k], Addr(node));
            continue;
        }
        RecordCheck(node);
        if (links[k] && !NodeRefersTo(node, AsReferenced(links[k])))
            Violation("DBG: %s 0x%lx does not point to %s 0x%lx\n", nodeNames[k], Addr(node),
                      linkNames[k], Addr(links[k]));
        if (!NodeRefersTo(node, vector))
            Violation("DBG: %s 0x%lx does not point to intvec 0x%lx\n", nodeNames[k], Addr(node),
                      Addr(vector));
        NodeBackReferences(node);
    }
}

void CurveCheck(const VrRecord* curve) {
    const char* names[2] = {"line1", "line2"};
    const VrRecord* lines[2] = {curve->line1, curve->line2};
    const VrRecord* junctions[2] = {curve->startJunction, curve->endJunction};
    for (int k = 0; k < 2; ++k) {
        const VrRecord* l = lines[k];
        if (!l) {
            Violation("DBG: curve 0x%lx points to null %s\n", Addr(curve), names[k]);
            continue;
        }
        if (!IsKind(l, kVrLine)) {
            Violation("DBG: curve 0x%lx points to %s 0x%lx of wrong type\n", Addr(curve), names[k],
                      Addr(l));
            continue;
        }
        if (l->startJunction != curve)
            Violation("DBG: curve %s 0x%lx does not point back to curve 0x%lx\n", names[k], Addr(l),
                      Addr(curve));
        if (l->endJunction != junctions[k])
            Violation("DBG: curve 0x%lx and %s 0x%lx do not point to same junction\n", Addr(curve),
                      names[k], Addr(l));
        RecordCheck(l);
    }
}

void MemberChainCheck(const VrRecord* r, bool polyline) {
    const char* what = polyline ? "polyline" : "linestyle";
    const VrListLink* first = r->members;
    const VrListLink* l = first;
    std::int32_t count = 0;
    bool broken = false;  // a successor that does not name its predecessor
    for (;;) {
        if (!l) {
            Violation("DBG: %s 0x%lx has null listlink\n", what, Addr(r));
            return;
        }
        const VrRecord* m = l->member;
        if (!m) {
            Violation("DBG: %s 0x%lx has listlink 0x%lx pointing to null member\n", what, Addr(r),
                      Addr(l));
        } else {
            const VrKindMask allowed = polyline ? 0x4032 : 0x0232;
            if (!VrKindIn(m, allowed))
                Violation("DBG: %s 0x%lx has member 0x%lx of wrong type\n", what, Addr(r), Addr(m));
            if ((polyline ? m->polyline : m->linestyle) != r)
                Violation("DBG: %s 0x%lx has member 0x%lx that does not show %s as owner\n", what,
                          Addr(r), Addr(m), what);
        }
        ++count;
        if (!polyline && l->next && l->next->prev != l) {
            broken = true;
            break;
        }
        l = l->next;
        if (l == first || count >= r->memberCount) break;
    }
    if (broken || count != r->memberCount || l != first)
        Violation("DBG: %s 0x%lx has invalid listlink chain \n", what, Addr(r));
}

bool ChainLinks() {
    const VrRecord* previous = nullptr;
    for (const VrRecord* o = V_Get_object_list()->next; o; previous = o, o = o->next) {
        if (o->prev != previous) {
            Violation("DBG: object 0x%lx does not point to previous object 0x%lx\n", Addr(o),
                      Addr(previous));
            return false;
        }
        for (const VrRecord* head : o->chains) {
            const VrRecord* before = nullptr;
            for (const VrRecord* r = head; r; before = r, r = r->next)
                if (r->prev != before) {
                    Violation("DBG: element 0x%lx does not point to previous element 0x%lx\n",
                              Addr(r), Addr(before));
                    return false;
                }
        }
    }
    return true;
}

}  // namespace

void DBG_set_debug_switch(std::uint32_t on) {
    Checker().debugSwitch = on;
}
std::uint32_t DBG_debug_switch() {
    return Checker().debugSwitch;
}
const std::vector<std::string>& DBG_last_messages() {
    return Checker().messages;
}

VrRecord* DBG_Get_topo_ref(const VrRecord* r, std::int32_t i) {
    if (IsKind(r, kVrNode)) return (i == 0 || i == 1) ? r->refs[i] : nullptr;
    if (!IsKind(r, kVrBlob)) raise_error("Error: DBG_Get_topo_ref(): default case");
    return V_Get_topo_ref(r, i);
}

std::int32_t DBG_check_database(std::int16_t level) {
    CheckerState& c = Checker();
    if (!c.debugSwitch) return 1;
    c.level = level;
    c.messages.clear();
    c.consistent = true;
    if (!ChainLinks()) return 0;
    ForEachChain(kVrBlob, [](VrRecord* b) {
        if (!IsKind(b, kVrBlob)) {
            Violation("DBG: record 0x%lx in blob chain has wrong type\n", Addr(b));
            return;
        }
        RecordCheck(b);
        BlobSlots(b);
    });
    ForEachChain(kVrNode, [](VrRecord* n) {
        if (!IsKind(n, kVrNode)) {
            Violation("DBG: record 0x%lx in node chain has wrong type\n", Addr(n));
            return;
        }
        RecordCheck(n);
        for (std::int32_t i = 0; i < 2; ++i) {
            const VrRecord* ref = n->refs[i];
            if (!ref)
                Violation("DBG: junction 0x%lx points to null link #%d\n", Addr(n), i);
            else if (!VrKindIn(ref, kAtNode))
                Violation("DBG: junction 0x%lx points to link 0x%lx #%d of wrong type\n", Addr(n),
                          Addr(ref), i);
            else
                RecordCheck(ref);
        }
    });
    if (!c.consistent) return 0;
    ForEachChain(kVrBlob, [](VrRecord* b) { BlobBackReferences(b); });
    ForEachChain(kVrNode, [](VrRecord* n) { NodeBackReferences(n); });
    if (!c.consistent) return 0;
    for (std::uint16_t kind = kVrLine; kind <= kVrPolylineMember; ++kind) {
        if (kind == kVrLinestyle || kind == kVrNode) continue;
        ForEachChain(kind, [kind](VrRecord* r) {
            if (VrKind(r) != kind)
                Violation("DBG: record 0x%lx in line chain #%d has wrong type\n", Addr(r), kind);
        });
    }
    for (std::uint16_t kind : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14})
        ForEachChain(kind, [](VrRecord* r) { LinkCheck(r); });
    ForEachChain(kVrCrossover, [](VrRecord* r) { CrossoverCheck(r); });
    ForEachChain(kVrCurve, [](VrRecord* r) { CurveCheck(r); });
    ForEachChain(kVrPolyline, [](VrRecord* r) { MemberChainCheck(r, true); });
    ForEachChain(kVrLinestyle, [](VrRecord* r) { MemberChainCheck(r, false); });
    return c.consistent ? 1 : 0;
}

std::int32_t DBG_vr_data_consistent(const char*, std::int32_t, VrDatabaseHandle* db) {
    if (!db->objects) return 1;
    VrRecord* savedList = V_Get_object_list()->next;
    VrRecord* savedCurrent = V_Get_current_object();
    V_Set_object_list(db->objects);
    V_Set_current_object(db->objects);
    const std::int32_t ok =
        DBG_check_database(db->stages.junctionsProcessed ? kVrCheckMapLevel + 1 : kVrCheckMapLevel);
    V_Set_object_list(savedList);
    V_Set_current_object(savedCurrent);
    if (!ok)
        kx::ErrLog("vrdebug", kConsistencyLine, kx::log_level::kWarning, kx::log_code::kInternal,
                   "Error found in call to DBG_vr_data_consistent \nat indicated file and line",
                   nullptr, 0);
    return ok;
}

}  // namespace zun::cr2vlib
