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
#include <array>
#include <vector>

#include "toolkit/cr2vlib/vr_centre_table.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"

namespace zun::cr2vlib {

namespace kx = zun::kestrix;

namespace {

constexpr std::int32_t kNeighbours = 8;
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
};

// The addresses of the eight neighbours of the pixels of one run. The rows above and below are
// read a stretch of the run at a time, from one column before the stretch to one column after
// it, when a pixel of the stretch is first asked about; a run whose pixels are never asked about
// costs nothing. While a stage works on a run it changes values but never which pixels have
// values, so the addresses stay right; values are read through them when they are needed, and
// so see every change made before.
class RunNeighbours {
public:
    // Starts on a run of the middle row of `n`, which must outlive the reads.
    void Start(Neighbourhood& n, const VrFrameSlot& slot) {
        rows_ = &n;
        start_ = slot.start;
        values_ = slot.values;
        length_ = slot.length;
        left_ = n.here.At(slot.start - 1);
        right_ = n.here.At(slot.start + slot.length);
        stretch_ = -1;
    }
    // The neighbours of pixel i of the run, in the order of vr_skeleton.h (null: none).
    void Around(std::int32_t i, std::uint16_t* out[kNeighbours]) {
        if (i / kStretch != stretch_) ReadStretch(i / kStretch);
        const std::int32_t j = i - stretch_ * kStretch;
        out[0] = i + 1 < length_ ? values_ + i + 1 : right_;
        out[1] = above_[j + 2];
        out[2] = above_[j + 1];
        out[3] = above_[j];
        out[4] = i > 0 ? values_ + i - 1 : left_;
        out[5] = below_[j];
        out[6] = below_[j + 1];
        out[7] = below_[j + 2];
    }

private:
    static constexpr std::int32_t kStretch = 64;  // pixels of the run read at a time

    void ReadStretch(std::int32_t stretch) {
        stretch_ = stretch;
        const std::int32_t first = start_ + stretch * kStretch - 1;
        const std::int32_t count = std::min(kStretch, length_ - stretch * kStretch) + 2;
        rows_->up.Addresses(first, count, above_);
        rows_->down.Addresses(first, count, below_);
    }

    Neighbourhood* rows_ = nullptr;
    std::int32_t start_ = 0;
    std::uint16_t* values_ = nullptr;
    std::int32_t length_ = 0;
    std::uint16_t* left_ = nullptr;
    std::uint16_t* right_ = nullptr;
    std::int32_t stretch_ = -1;  // the stretch read, in kStretch pixels from the run's start
    std::uint16_t* above_[kStretch + 2] = {};
    std::uint16_t* below_[kStretch + 2] = {};
};

std::uint16_t ValueAt(const std::uint16_t* v) {
    return v ? *v : 0;
}

// ------------------------------------------------------------------ centre location

// A neck: the pixel lies lower than the stroke on two opposite sides and no lower than it across,
// where the ink narrows for a column or two between thicker stretches. The centre table marks such
// a pixel only when it has no equal neighbour, and connection drops a marked pixel one step from
// the edge that has no marked neighbour; a neck two pixels across, whose pixels are equal, would
// lose both, and a deeper neck, beside which the ink only slopes up, would lose its one mark, so
// that the ridge broke there although the ink does not. So a neck is a centre pixel: of a pair
// the one without an equal neighbour above or to the left, as the table keeps one side of a
// plateau two pixels wide; and connection keeps it, to climb from it to both sides.
constexpr std::int32_t kSmaller = 0, kEqual = 1, kLarger = 2;

// Whether neighbour digits (kSmaller, kEqual, kLarger, in neighbour order) make a neck.
constexpr bool IsNeck(const std::int32_t* digit) {
    for (std::int32_t k = 0; k < kNeighbours / 2; ++k) {
        const std::int32_t across = (k + 2) % kNeighbours, across2 = (k + 6) % kNeighbours;
        if (digit[k] == kLarger && digit[k + 4] == kLarger && digit[across] != kLarger &&
            digit[across2] != kLarger)
            return true;
    }
    return false;
}

class NeckPatterns {
public:
    constexpr NeckPatterns() : bits_{} {
        for (std::int32_t pattern = 0; pattern < kVrCentrePatterns; ++pattern)
            if (IsMarkedNeck(pattern))
                bits_[pattern / 8] |= static_cast<std::uint8_t>(0x80 >> (pattern % 8));
    }
    constexpr bool Has(std::int32_t pattern) const {
        return (bits_[pattern / 8] & (0x80 >> (pattern % 8))) != 0;
    }

private:
    // Necks the table leaves out: those with an equal neighbour, one of a pair.
    static constexpr bool IsMarkedNeck(std::int32_t pattern) {
        std::int32_t digit[kNeighbours] = {};
        bool tie = false;
        for (std::int32_t k = 0, p = pattern; k < kNeighbours; ++k, p /= 3) {
            digit[k] = p % 3;
            tie = tie || digit[k] == kEqual;
        }
        return tie && digit[2] != kEqual && digit[4] != kEqual && IsNeck(digit);
    }
    std::uint8_t bits_[kVrCentreTableBytes];
};
constexpr NeckPatterns kNecks;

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
            // The eight neighbours right, then anticlockwise, as the digits of the pattern:
            // 0, 1 or 2 for a smaller, equal or larger neighbour, found without a branch.
            const auto digit = [e](std::uint16_t v) {
                return static_cast<std::int32_t>(v >= e) + static_cast<std::int32_t>(v > e);
            };
            const std::int32_t pattern = digit(level[i + 2]) + 3 * digit(above[i + 2]) +
                                         9 * digit(above[i + 1]) + 27 * digit(above[i]) +
                                         81 * digit(level[i]) + 243 * digit(below[i]) +
                                         729 * digit(below[i + 1]) + 2187 * digit(below[i + 2]);
            if (vrIsCentrePattern(pattern) || kNecks.Has(pattern)) slot.values[i] |= kVrMark;
        }
    }
}

// ------------------------------------------------------------------ connection

// Whether a pixel of distance d is a neck among its neighbours (see centre location).
bool IsNeckAmong(std::uint16_t* const near[kNeighbours], std::uint16_t d) {
    std::int32_t digit[kNeighbours];
    for (std::int32_t k = 0; k < kNeighbours; ++k) {
        const std::uint16_t v = Distance(ValueAt(near[k]));
        digit[k] = v < d ? kSmaller : v == d ? kEqual : kLarger;
    }
    return IsNeck(digit);
}

// One connection pass; `forward` scans down and rightwards, else up and leftwards.
void ConnectRow(VrFrameRow* row, bool forward, RunNeighbours& around) {
    Neighbourhood n(row);
    // Neighbour numbers of the pass: across (the next row of the scan) and its two diagonals;
    // behind and ahead lie in the same run.
    const std::int32_t across = forward ? 6 : 2;
    const std::int32_t diagonalA = forward ? 5 : 1, diagonalB = forward ? 7 : 3;
    const std::int32_t step = forward ? 1 : -1;
    for (std::int32_t t = 0; t < row->slotCount; ++t) {
        VrFrameSlot& slot = row->slots[forward ? t : row->slotCount - 1 - t];
        if (!slot.values) continue;
        bool read = false;
        std::int32_t i = forward ? 0 : slot.length - 1;
        while (i >= 0 && i < slot.length) {
            std::uint16_t& p = slot.values[i];
            if (!Marked(p)) {
                i += step;
                continue;
            }
            if (!read) {
                around.Start(n, slot);
                read = true;
            }
            std::uint16_t* near[kNeighbours];
            around.Around(i, near);
            const std::uint16_t d = Distance(p);
            std::uint16_t highest = 0;
            std::int32_t marked = 0;
            for (std::int32_t k = 0; k < kNeighbours; ++k) {
                const std::uint16_t v = ValueAt(near[k]);
                highest = std::max(highest, Distance(v));
                if (Marked(v)) ++marked;
            }
            if (forward && marked == 0 && d == kBorderDistance && !IsNeckAmong(near, d)) {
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
            if (std::uint16_t* v = near[across]; v && Distance(*v) == highest) {
                *v |= kVrMark;
                found = true;
            }
            const std::int32_t next = i + step;
            if (next >= 0 && next < slot.length && Distance(slot.values[next]) == highest) {
                slot.values[next] |= kVrMark;
            } else if (!found) {
                for (std::int32_t k : {diagonalA, diagonalB})
                    if (std::uint16_t* v = near[k]; v && Distance(*v) == highest) *v |= kVrMark;
            }
            i += step;
        }
    }
}

void vrConnectForward(VrFrame* frame) {
    RunNeighbours around;
    for (VrFrameRow* row = frame->firstRow; row; row = row->next) ConnectRow(row, true, around);
}

void vrConnectBackward(VrFrame* frame) {
    RunNeighbours around;
    for (VrFrameRow* row = frame->lastRow; row; row = row->prev) ConnectRow(row, false, around);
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

// Connectivity number of a neighbourhood given as a bit a neighbour (bit k: neighbour k is
// present): edge neighbours absent whose next or next-but-one neighbour is present.
constexpr std::int32_t Connectivity(std::uint32_t present) {
    std::int32_t n = 0;
    for (std::int32_t k = 0; k < kNeighbours; k += 2) {
        const bool next = (present >> ((k + 1) % 8)) & 1,
                   nextButOne = (present >> ((k + 2) % 8)) & 1;
        if (!((present >> k) & 1) && (next || nextButOne)) ++n;
    }
    return n;
}

// Connectivity numbers of all 256 neighbourhoods.
constexpr std::array<std::uint8_t, 256> kConnectivity = [] {
    std::array<std::uint8_t, 256> table{};
    for (std::uint32_t m = 0; m < 256; ++m) table[m] = static_cast<std::uint8_t>(Connectivity(m));
    return table;
}();

constexpr std::uint32_t kEdgeNeighbours = 0x55;  // right, up, left and down
constexpr std::uint32_t kUp = 1u << 2, kLeft = 1u << 4;

bool KeepsPixel(RunNeighbours& around, std::int32_t i) {
    std::uint16_t* near[kNeighbours];
    around.Around(i, near);
    std::uint32_t present = 0, deleted = 0;
    std::int32_t presentCount = 0;
    for (std::int32_t k = 0; k < kNeighbours; ++k) {
        const std::uint16_t v = ValueAt(near[k]);
        present |= static_cast<std::uint32_t>(v != 0) << k;
        deleted |= static_cast<std::uint32_t>(Marked(v)) << k;
        presentCount += v != 0;
    }
    if ((present & kEdgeNeighbours) == kEdgeNeighbours) return true;
    if (presentCount < 2) return true;
    if ((present & ~deleted) == 0) return true;
    if (kConnectivity[present] != 1) return true;
    for (std::uint32_t k : {kUp, kLeft})
        if ((deleted & k) && kConnectivity[present & ~k] != 1) return true;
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

// Which rows deleted a pixel in the last sweep and in this one: entry r + 1 stands for the
// frame's row r, with an entry that never deletes above the first row and below the last.
//
// A row that deleted nothing in the last sweep, whose neighbour rows deleted nothing then either,
// and whose row above has deleted nothing in this sweep, meets every neighbourhood exactly as it
// was when it kept all its pixels in the last sweep: the rows below are as the last sweep left
// them, the row above is settled and unmarked as it was then. It keeps them all again, so the
// sweep passes it by; its settling would change nothing either.
struct SweepRecord {
    std::vector<std::uint8_t> last, now;
    bool first = true;  // the first sweep looks at every row

    explicit SweepRecord(const VrFrame* frame) {
        std::size_t rows = 0;
        for (const VrFrameRow* row = frame->firstRow; row; row = row->next) ++rows;
        last.assign(rows + 2, 0);
        now.assign(rows + 2, 0);
    }
    bool MustSweep(std::size_t r) const {
        return first || last[r] || last[r + 1] || last[r + 2] || now[r];
    }
    void NextSweep() {
        last.swap(now);
        std::fill(now.begin(), now.end(), 0);
        first = false;
    }
};

bool ThinningSweep(VrFrame* frame, RunNeighbours& around, SweepRecord& record) {
    bool deletedAny = false;
    std::size_t r = 0;  // the row's index from the top
    for (VrFrameRow* row = frame->firstRow; row; row = row->next, ++r) {
        if (record.MustSweep(r)) {
            Neighbourhood n(row);
            for (std::int32_t s = 0; s < row->slotCount; ++s) {
                VrFrameSlot& slot = row->slots[s];
                if (!slot.values) continue;
                bool read = false;
                for (std::int32_t i = 0; i < slot.length; ++i) {
                    std::uint16_t& p = slot.values[i];
                    if (p == 0 || Marked(p)) continue;
                    if (!read) {
                        around.Start(n, slot);
                        read = true;
                    }
                    if (KeepsPixel(around, i)) continue;
                    p |= kVrMark;
                    record.now[r + 1] = 1;
                    deletedAny = true;
                }
            }
        }
        if (r > 0 && (record.first || record.now[r])) Settle(row->prev);
    }
    if (r > 0 && (record.first || record.now[r])) Settle(frame->lastRow);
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
    RunNeighbours around;
    SweepRecord record(frame);
    while (ThinningSweep(frame, around, record)) record.NextSweep();
    return frame;
}

}  // namespace zun::cr2vlib
