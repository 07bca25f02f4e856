// The skew vote table: angles fall into 20 slots, each keeping the mean of the angles that came
// within its tolerance, their number and the sum of their weights.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "toolkit/cleantool/deskew.h"

namespace zun::cleantool {

namespace {

constexpr int32_t kSlotCount = 20;
constexpr double kZeroAngle = 1e-8;

struct VoteSlot {
    double mean;
    int32_t count;
    int32_t weight;
};

struct VoteTable {
    VoteSlot slots[kSlotCount];
    double window;     // the largest angle a line vector may have to vote
    double minLength;  // the length a line vector must exceed to vote
    int32_t width, height;
};

VoteTable& Votes() {
    static VoteTable table{};
    return table;
}

}  // namespace

void vote_reset(double window, double minLength, int32_t width, int32_t height) {
    VoteTable& t = Votes();
    t = VoteTable{};
    t.window = window;
    t.minLength = minLength;
    t.width = width;
    t.height = height;
}

int32_t vote_add(double angle, double tolerance, int32_t weight) {
    VoteTable& t = Votes();
    VoteSlot* slot = nullptr;
    for (VoteSlot& s : t.slots)
        if (s.count == 0 || (s.mean >= angle - tolerance && s.mean <= angle + tolerance)) {
            slot = &s;
            break;
        }
    if (slot == nullptr) {
        slot = &t.slots[0];
        for (VoteSlot& s : t.slots)
            if (s.weight < slot->weight) slot = &s;
        *slot = VoteSlot{};
    }
    slot->weight += weight;
    slot->mean = (slot->count * slot->mean + angle) / (slot->count + 1);
    slot->count += 1;
    return 1;
}

int32_t vote_best(int32_t minCount, double* angle) {
    const VoteSlot* best = nullptr;
    for (const VoteSlot& s : Votes().slots) {
        if (s.count == 0) break;
        if (s.count >= minCount && (best == nullptr || s.weight > best->weight)) best = &s;
    }
    if (best == nullptr) return 0;
    *angle = std::fabs(best->mean) < kZeroAngle ? 0.0 : best->mean;
    return best->count;
}

// Line vectors fold vertical lines onto horizontal ones; lines along the scan's edges, which are
// the scanner's, not the page's, do not vote.
int32_t SkewVoteCallback(int32_t type, const int32_t* v) {
    constexpr int32_t kLineVector = 1;
    constexpr double kBorderAngle = 0.01;
    constexpr int32_t kBorderMargin = 5;
    constexpr double kTolerance = 0.005;
    if (type != kLineVector) return 1;
    const VoteTable& t = Votes();
    const int32_t X1 = v[0] / 1024, Y1 = v[1] / 1024, X2 = v[2] / 1024, Y2 = v[3] / 1024;
    const int32_t dx = X1 - X2, dy = Y1 - Y2;
    const int32_t length = std::max(std::abs(dx), std::abs(dy));
    if (length <= t.minLength) return 1;
    double a = dx != 0 ? std::atan(static_cast<double>(dy) / dx) : M_PI / 2;
    if (a > M_PI / 4) a -= M_PI / 2;
    if (a < -M_PI / 4) a += M_PI / 2;
    if (std::fabs(a) > t.window) return 1;
    if (std::fabs(a) < kBorderAngle) {
        const int32_t half = v[4] / 2048;
        if (std::abs(dx) > std::abs(dy)) {
            if (Y1 - half - kBorderMargin <= 0 || Y1 + half + kBorderMargin >= t.height) return 1;
        } else if (X1 - half - kBorderMargin <= 0 || X1 + half + kBorderMargin >= t.width) {
            return 1;
        }
    }
    vote_add(a, kTolerance, length);
    return 1;
}

}  // namespace zun::cleantool
