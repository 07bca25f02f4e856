// The entity count of a picture; see picture_budget.h.
//
// Two walks go through the blocks of a drawing that is pictured: the extents that frame it,
// which follow a reference through one cell and pass over a block met inside itself, and the
// drawing itself, which draws every cell of a multiple insert and its attributes, but not as
// deep. Each is counted as it would go: a reference is one entity and its cells times what its
// block holds at the next level. What a block holds at a level is counted once, so a tree of
// blocks that each insert the next twice costs its depth to count, not its 2^depth cells, and
// every sum stops just past the budget so that no product overflows.
#include "zuncad/picture_budget.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/cad/database_entities.h"
#include "zuncad/picture_entities.h"

namespace zun::zuncad {

namespace {

constexpr int64_t kPastBudget = kPictureEntityBudget + 1;

int64_t CappedSum(int64_t a, int64_t b) {
    return std::min(a + b, kPastBudget);
}

int64_t CappedProduct(int64_t a, int64_t b) {
    int64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) return kPastBudget;
    return std::min(product, kPastBudget);
}

// One walk's count.
class WalkCount {
public:
    // `deepest`: the deepest block level the walk draws at; `cells`: whether it draws every cell
    // and the attributes of a reference; `passOverOpen`: whether a block met inside itself is
    // passed over.
    WalkCount(int32_t deepest, bool cells, bool passOverOpen)
        : deepest_(deepest), cells_(cells), passOverOpen_(passOverOpen) {}

    int64_t Entity(AcDbObjectId id, int32_t depth) {
        if (depth > deepest_ || id.isErased()) return 0;
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) return 0;
        const auto* reference = AcDbBlockReference::cast(entity);
        if (!reference) {
            entity->close();
            return 1;
        }
        const AcDbObjectId block = reference->blockTableRecord();
        int64_t cells = 1;
        int64_t attributes = 0;
        if (cells_) {
            cells = CappedProduct(std::max<int16_t>(1, reference->zunColumns()),
                                  std::max<int16_t>(1, reference->zunRows()));
            if (depth < deepest_)
                attributes = static_cast<int64_t>(reference->zunAttributeIds().size());
        }
        entity->close();
        return CappedSum(1, CappedProduct(cells, CappedSum(Block(block, depth + 1), attributes)));
    }

private:
    int64_t Block(AcDbObjectId id, int32_t depth) {
        if (depth > deepest_) return 0;
        if (passOverOpen_ && std::find(open_.begin(), open_.end(), id) != open_.end()) return 0;
        const auto key = std::make_pair(id, depth);
        if (const auto known = counted_.find(key); known != counted_.end()) return known->second;
        std::vector<AcDbObjectId> entities;
        {
            AcDbBlockTableRecord* block = nullptr;
            if (acdbOpenObject(block, id, AcDb::kForRead) != Acad::eOk) return 0;
            entities = block->zunEntities();
            block->close();
        }
        open_.push_back(id);
        int64_t count = 0;
        for (const AcDbObjectId& inside : entities) {
            count = CappedSum(count, Entity(inside, depth));
            if (count == kPastBudget) break;
        }
        open_.pop_back();
        counted_[key] = count;
        return count;
    }

    const int32_t deepest_;
    const bool cells_;
    const bool passOverOpen_;
    std::vector<AcDbObjectId> open_;
    std::map<std::pair<AcDbObjectId, int32_t>, int64_t> counted_;
};

int64_t CountWalk(const AcDbObjectIdArray& ids, WalkCount walk) {
    int64_t count = 0;
    for (const AcDbObjectId& id : ids) {
        count = CappedSum(count, walk.Entity(id, 0));
        if (count == kPastBudget) break;
    }
    return count;
}

}  // namespace

int64_t CountPictureEntities(const AcDbObjectIdArray& ids) {
    const int64_t drawn = CountWalk(ids, WalkCount(kPictureBlockDepth, true, false));
    if (drawn == kPastBudget) return drawn;
    // The extents walk takes a top-level reference's block as its level 0.
    return std::max(
        drawn, CountWalk(ids, WalkCount(AcDbBlockReference::kZunStrokeDepth + 1, false, true)));
}

}  // namespace zun::zuncad
