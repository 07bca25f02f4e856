// Sorting a chain of records by key.
#include "toolkit/cr2vlib/junctions/record_sort.h"
#include "toolkit/cr2vlib/junctions/junction_fixture.h"

namespace zun::cr2vlib::test {
namespace {

class Sort : public JunctionTest {
protected:
    static std::int32_t KeyOf(const VrRecord* r) { return r->x1; }
    // A chain of records with the given keys, linked in order. The records are the test's own,
    // so that the pool can go away under them.
    VrRecord* Chain(const std::vector<std::int32_t>& keys) {
        storage.emplace_back(keys.size());
        VrRecord* head = nullptr;
        VrRecord* tail = nullptr;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            VrRecord* r = &storage.back()[i];
            r->x1 = keys[i];
            r->y1 = static_cast<std::int32_t>(i);  // the original position
            r->prev = tail;
            if (tail)
                tail->next = r;
            else
                head = r;
            tail = r;
        }
        return head;
    }
    // The chain as (key, original position), checking its links both ways.
    static std::vector<std::pair<std::int32_t, std::int32_t>> Read(VrRecord* head) {
        std::vector<std::pair<std::int32_t, std::int32_t>> out;
        EXPECT_EQ(head->prev, nullptr);
        for (VrRecord* r = head; r; r = r->next) {
            if (r->next) {
                EXPECT_EQ(r->next->prev, r);
            }
            out.push_back({r->x1, r->y1});
        }
        return out;
    }
    std::vector<std::vector<VrRecord>> storage;
};

TEST_F(Sort, OrdersByKeyKeepingEqualKeysInChainOrder) {
    using Items = std::vector<std::pair<std::int32_t, std::int32_t>>;
    EXPECT_EQ(V_Sort_list(nullptr, KeyOf, vrCompareKeys), nullptr);
    EXPECT_EQ(Read(V_Sort_list(Chain({7}), KeyOf, vrCompareKeys)), (Items{{7, 0}}));
    EXPECT_EQ(Read(V_Sort_list(Chain({9, 3}), KeyOf, vrCompareKeys)), (Items{{3, 1}, {9, 0}}));
    EXPECT_EQ(Read(V_Sort_list(Chain({3, 3}), KeyOf, vrCompareKeys)), (Items{{3, 0}, {3, 1}}));
    EXPECT_EQ(Read(V_Sort_list(Chain({5, 1, 5, 0, 1}), KeyOf, vrCompareKeys)),
              (Items{{0, 3}, {1, 1}, {1, 4}, {5, 0}, {5, 2}}));
}

TEST_F(Sort, LongChainsSortTheSameWayWithOrWithoutAPoolBuffer) {
    std::vector<std::int32_t> keys;
    for (std::int32_t i = 0; i < 129; ++i) keys.push_back((i * 37) % 10);
    const auto sorted = Read(V_Sort_list(Chain(keys), KeyOf, vrCompareKeys));
    ASSERT_EQ(sorted.size(), 129u);
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        ASSERT_LE(sorted[i - 1].first, sorted[i].first);
        if (sorted[i - 1].first == sorted[i].first) {
            ASSERT_LT(sorted[i - 1].second, sorted[i].second);
        }
    }
    // With the pool exhausted the chain is sorted in place, to the same order.
    kx::OGMMDestroyPool();
    EXPECT_EQ(Read(V_Sort_list(Chain(keys), KeyOf, vrCompareKeys)), sorted);
    ASSERT_EQ(kx::ZUN_initOGMMPool(), 1);
}

}  // namespace
}  // namespace zun::cr2vlib::test
