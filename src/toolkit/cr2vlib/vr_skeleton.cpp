// Centre location, connection and thinning (see vr_skeleton.h).
//
// Centre location compares each pixel with its eight neighbours (smaller, equal, larger) and looks
// the pattern up in the centre table: ridge pixels of the distance map are marked. The marks of a
// ridge need not touch, so connection climbs from every mark that is not a summit to its highest
// neighbours, once scanning down and rightwards and once up and leftwards, which joins every mark
// to a summit or another ridge by a path of steepest ascent. What is left may be two or three
// pixels wide where ridges meet; Hilditch's sequential thinning peels border pixels that are not
// line ends and whose removal keeps the local connectivity number at 1, sweep after sweep, until
// a sweep removes nothing.
#include "toolkit/cr2vlib/vr_skeleton.h"

#include <algorithm>
#include <vector>

#include "toolkit/cr2vlib/vr_centre_table.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"

namespace zun::cr2vlib {

namespace kx = zun::kestrix;

namespace {

constexpr std::int32_t kNeighbours = 8;
constexpr std::int32_t kDx[kNeighbours] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr std::int32_t kDy[kNeighbours] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr std::uint16_t kBorderDistance = kVrEdgeStep;  // a lone centre pixel at the border

std::uint16_t Distance(std::uint16_t v) {
    return v & kVrDistanceBits;
}
bool Marked(std::uint16_t v) {
    return (v & kVrMark) != 0;
}

// The three rows around one row, for neighbour reads.
struct Neighbourhood {
    VrRowReader up, here, down;
    explicit Neighbourhood(const VrFrameRow* row) : up(row->prev), here(row), down(row->next) {}
    std::uint16_t* At(std::int32_t x, std::int32_t k) {
        VrRowReader& r = kDy[k] < 0 ? up : (kDy[k] > 0 ? down : here);
        return r.At(x + kDx[k]);
    }
    std::uint16_t Value(std::int32_t x, std::int32_t k) {
        const std::uint16_t* v = At(x, k);
        return v ? *v : 0;
    }
};

// ------------------------------------------------------------------ centre location

// The distances of one row at columns first-1 .. first+length, read in one sweep (0 where the
// row has none).
void ReadDistances(VrRowReader& reader, std::int32_t first, std::int32_t length,
                   std::uint16_t* out) {
    reader.Span(first - 1, length + 2, out, kVrDistanceBits);
}

// Marks the centre pixels of one row. Marks only set bit 15, which the comparison masks off, so
// the distances around a run can be read once before its pixels are marked: the run's row and
// the rows above and below it, one column beyond it on either side.
void LocateRow(VrFrameRow* row, std::vector<std::uint16_t>& scratch) {
    VrRowReader up(row->prev), here(row), down(row->next);
    for (std::int32_t s = 0; s < row->slotCount; ++s) {
        VrFrameSlot& slot = row->slots[s];
        if (!slot.values) continue;
        const std::int32_t span = slot.length + 2;
        scratch.resize(3 * static_cast<std::size_t>(span));
        std::uint16_t* above = scratch.data();
        std::uint16_t* level = above + span;
        std::uint16_t* below = level + span;
        ReadDistances(up, slot.start, slot.length, above);
        ReadDistances(here, slot.start, slot.length, level);
        ReadDistances(down, slot.start, slot.length, below);
        for (std::int32_t i = 0; i < slot.length; ++i) {
            const std::uint16_t e = level[i + 1];
            if (e == 0) continue;
            // The eight neighbours in the order of kDx and kDy: right, then anticlockwise.
            const std::uint16_t around[kNeighbours] = {level[i + 2], above[i + 2], above[i + 1],
                                                       above[i],     level[i],     below[i],
                                                       below[i + 1], below[i + 2]};
            std::int32_t pattern = 0, weight = 1;
            for (std::int32_t k = 0; k < kNeighbours; ++k, weight *= 3) {
                const std::uint16_t v = around[k];
                pattern += weight * (v < e ? 0 : (v == e ? 1 : 2));
            }
            if (vrIsCentrePattern(pattern)) slot.values[i] |= kVrMark;
        }
    }
}

// ------------------------------------------------------------------ connection

// One connection pass; `forward` scans down and rightwards, else up and leftwards.
void ConnectRow(VrFrameRow* row, bool forward) {
    Neighbourhood n(row);
    // Neighbour numbers of the pass: across (the next row of the scan) and its two diagonals;
    // behind and ahead lie in the same run.
    const std::int32_t across = forward ? 6 : 2;
    const std::int32_t diagonalA = forward ? 5 : 1, diagonalB = forward ? 7 : 3;
    const std::int32_t step = forward ? 1 : -1;
    for (std::int32_t t = 0; t < row->slotCount; ++t) {
        VrFrameSlot& slot = row->slots[forward ? t : row->slotCount - 1 - t];
        if (!slot.values) continue;
        std::int32_t i = forward ? 0 : slot.length - 1;
        while (i >= 0 && i < slot.length) {
            std::uint16_t& p = slot.values[i];
            const std::int32_t x = slot.start + i;
            if (!Marked(p)) {
                i += step;
                continue;
            }
            const std::uint16_t d = Distance(p);
            std::uint16_t highest = 0;
            std::int32_t marked = 0;
            for (std::int32_t k = 0; k < kNeighbours; ++k) {
                const std::uint16_t v = n.Value(x, k);
                highest = std::max(highest, Distance(v));
                if (Marked(v)) ++marked;
            }
            if (forward && marked == 0 && d == kBorderDistance) {
                p = d;
                i += step;
                continue;
            }
            if (d >= highest) {
                i += step;
                continue;
            }
            bool found = false;
            const std::int32_t back = i - step;
            if (back >= 0 && back < slot.length && Distance(slot.values[back]) == highest) {
                if (!Marked(slot.values[back])) {
                    slot.values[back] |= kVrMark;
                    i = back;  // handle it next, then come back here
                    continue;
                }
                found = true;
            }
            if (std::uint16_t* v = n.At(x, across); v && Distance(*v) == highest) {
                *v |= kVrMark;
                found = true;
            }
            const std::int32_t next = i + step;
            if (next >= 0 && next < slot.length && Distance(slot.values[next]) == highest) {
                slot.values[next] |= kVrMark;
            } else if (!found) {
                for (std::int32_t k : {diagonalA, diagonalB})
                    if (std::uint16_t* v = n.At(x, k); v && Distance(*v) == highest) *v |= kVrMark;
            }
            i += step;
        }
    }
}

void vrConnectForward(VrFrame* frame) {
    for (VrFrameRow* row = frame->firstRow; row; row = row->next) ConnectRow(row, true);
}

void vrConnectBackward(VrFrame* frame) {
    for (VrFrameRow* row = frame->lastRow; row; row = row->prev) ConnectRow(row, false);
}

void KeepMarked(VrFrame* frame) {
    for (VrFrameRow* row = frame->firstRow; row; row = row->next) {
        for (std::int32_t s = 0; s < row->slotCount; ++s) {
            VrFrameSlot& slot = row->slots[s];
            if (!slot.values) continue;
            for (std::int32_t i = 0; i < slot.length; ++i)
                slot.values[i] = Marked(slot.values[i]) ? Distance(slot.values[i]) : 0;
            vrDropEmptyValues(slot);
        }
    }
}

// ------------------------------------------------------------------ thinning

// Connectivity number: edge neighbours absent whose next or next-but-one neighbour is present.
std::int32_t Connectivity(const bool present[kNeighbours]) {
    std::int32_t n = 0;
    for (std::int32_t k = 0; k < kNeighbours; k += 2)
        if (!present[k] && (present[(k + 1) % 8] || present[(k + 2) % 8])) ++n;
    return n;
}

bool KeepsPixel(Neighbourhood& n, std::int32_t x) {
    bool present[kNeighbours];
    bool deleted[kNeighbours];
    std::int32_t presentCount = 0, liveCount = 0;
    for (std::int32_t k = 0; k < kNeighbours; ++k) {
        const std::uint16_t v = n.Value(x, k);
        present[k] = v != 0;
        deleted[k] = Marked(v);
        presentCount += present[k];
        liveCount += present[k] && !deleted[k];
    }
    if (present[0] && present[2] && present[4] && present[6]) return true;
    if (presentCount < 2) return true;
    if (liveCount == 0) return true;
    if (Connectivity(present) != 1) return true;
    for (std::int32_t k : {2, 4}) {
        if (!deleted[k]) continue;
        bool without[kNeighbours];
        std::copy(present, present + kNeighbours, without);
        without[k] = false;
        if (Connectivity(without) != 1) return true;
    }
    return false;
}

// Turns the deletions of a swept row into background.
void Settle(VrFrameRow* row) {
    if (!row) return;
    for (std::int32_t s = 0; s < row->slotCount; ++s) {
        VrFrameSlot& slot = row->slots[s];
        if (!slot.values) continue;
        for (std::int32_t i = 0; i < slot.length; ++i)
            if (Marked(slot.values[i])) slot.values[i] = 0;
        vrDropEmptyValues(slot);
    }
}

bool ThinningSweep(VrFrame* frame) {
    bool deletedAny = false;
    for (VrFrameRow* row = frame->firstRow; row; row = row->next) {
        Neighbourhood n(row);
        for (std::int32_t s = 0; s < row->slotCount; ++s) {
            VrFrameSlot& slot = row->slots[s];
            if (!slot.values) continue;
            for (std::int32_t i = 0; i < slot.length; ++i) {
                std::uint16_t& p = slot.values[i];
                if (p == 0 || Marked(p)) continue;
                if (KeepsPixel(n, slot.start + i)) continue;
                p |= kVrMark;
                deletedAny = true;
            }
        }
        Settle(row->prev);
    }
    Settle(frame->lastRow);
    return deletedAny;
}

}  // namespace

VrFrame* VrCenterLocate(VrFrame* frame) {
    std::vector<std::uint16_t> scratch;
    for (VrFrameRow* row = frame->firstRow; row; row = row->next) LocateRow(row, scratch);
    return frame;
}

VrFrame* vrConnect(VrFrame* frame) {
    vrConnectForward(frame);
    vrConnectBackward(frame);
    KeepMarked(frame);
    return frame;
}

VrFrame* VrThinning(VrFrame* frame) {
    while (ThinningSweep(frame)) {
    }
    return frame;
}

}  // namespace zun::cr2vlib
