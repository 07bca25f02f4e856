// The vector database (see vr_database.h).
#include "toolkit/cr2vlib/vr_database.h"

#include "toolkit/cr2vlib/vr_blob_merge.h"
#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/cr2vlib/vr_refit.h"
#include "toolkit/cr2vlib/vr_store.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"
#include "toolkit/kestrix/picture/tool_error.h"

namespace zun::cr2vlib {

namespace kx = zun::kestrix;

VrSelection::VrSelection(VrDatabaseHandle* database, bool firstAsCurrent)
    : database_(database),
      savedList_(V_Get_object_list()->next),
      savedCurrent_(V_Get_current_object()) {
    V_Set_object_list(database->objects);
    if (firstAsCurrent) V_Set_current_object(database->objects);
}

VrSelection::~VrSelection() {
    // The list head may have changed while selected.
    database_->objects = V_Get_object_list()->next;
    V_Set_object_list(savedList_);
    V_Set_current_object(savedCurrent_);
}

VrObjectAlone::VrObjectAlone(VrRecord* header)
    : header_(header),
      copy_(*header),
      savedList_(V_Get_object_list()->next),
      savedCurrent_(V_Get_current_object()) {
    copy_.prev = copy_.next = nullptr;
    for (VrRecord* chain : copy_.chains)
        for (VrRecord* r = chain; r; r = r->next) r->holder = &copy_;
    V_Set_object_list(&copy_);
    V_Set_current_object(&copy_);
}

VrObjectAlone::~VrObjectAlone() {
    VrRecord* prev = header_->prev;
    VrRecord* next = header_->next;
    *header_ = copy_;
    header_->prev = prev;
    header_->next = next;
    for (VrRecord* chain : header_->chains)
        for (VrRecord* r = chain; r; r = r->next) r->holder = header_;
    V_Set_object_list(savedList_);
    V_Set_current_object(savedCurrent_);
}

VrDatabaseHandle* vrCreateVrDatabaseHandle() {
    return static_cast<VrDatabaseHandle*>(
        vrCallocOrFail(1, sizeof(VrDatabaseHandle), "vrCreateVrDatabaseHandle() - out of memory"));
}

VrRecord* vrAddObject(VrRecord* header, VrDatabaseHandle* database) {
    VrRecord* former = database->objects;
    header->prev = nullptr;
    header->next = former;
    if (former) former->prev = header;
    database->objects = header;
    return former;
}

void vrRemoveFirstObject(VrDatabaseHandle* database) {
    VrRecord* first = database->objects;
    if (!first) return;
    database->objects = first->next;
    if (first->next) first->next->prev = nullptr;
    V_Free_record(first);
}

std::int32_t vrVrObjectEmpty(const VrRecord* header) {
    if (!header) {
        vrWarn("vrdbutil", __LINE__, kx::log_code::kInternal, "vrVrObjectEmpty");
        return 1;
    }
    for (const VrRecord* chain : header->chains)
        if (chain) return 0;
    return 1;
}

void vrOpenScan(VrDatabaseHandle* database, VrKindMask mask) {
    V_Set_object_list(database->objects);
    V_Open_scan(mask, 1);
}

VrRecord* vrNextRecord() {
    return V_Next_record();
}
void vrCloseScan() {
    V_Close_scan();
}

void vrRefitObjects(VrDatabaseHandle* database) {
    if (!database->objects) return;
    VrSelection selection(database);
    V_Open_scan(kind_mask::kDesegmented, 0);
    const bool any = V_Next_record() != nullptr;
    V_Close_scan();
    if (!any) return;
    for (VrRecord* header = database->objects; header; header = header->next) {
        VrObjectAlone alone(header);
        vrRefitTopology();
    }
    V_Set_object_list(database->objects);
}

void vrMergeShortLinks(VrDatabaseHandle* database) {
    VrSelection selection(database);
    vrMergeShortLinksInObject();
}

void vrFreeDatabase(VrDatabaseHandle* database) {
    // Records in no chain (crossover parts, end lines) go with the pool heap.
    static constexpr std::uint16_t kFreedKinds[] = {0, 1, 2, 3, 5, 6, 7, 8, 10, 12};
    vrFreeDatabaseKinds(database, kFreedKinds, sizeof kFreedKinds / sizeof kFreedKinds[0]);
}

void vrFreeDatabaseKinds(VrDatabaseHandle* database, const std::uint16_t* kinds,
                         std::size_t kindCount) {
    if (!database) return;
    for (VrRecord* header = database->objects; header;) {
        VrRecord* next = header->next;
        for (std::size_t k = 0; k < kindCount; ++k) {
            for (VrRecord* r = header->chains[kinds[k]]; r;) {
                VrRecord* following = r->next;
                V_Free_record(r);
                r = following;
            }
        }
        V_Free_record(header);
        header = next;
    }
    if (V_Get_object_list()->next == database->objects) V_Set_object_list(nullptr);
    vrFreeObjectList(database->setAside);
    kx::vrFree(database);
}

void vrFreeRecogResult(VrRecogResult* result) {
    if (!result) return;
    vrFreeDatabase(result->kept);
    vrFreeDatabase(result->small);
    kx::vrFree(result);
}

}  // namespace zun::cr2vlib
