// Piece making and merging of the vectorisers (see vr_pieces.h).
//
// The partition keeps a vertex wherever the sub-chain leaves the chord of its span by 2 pixels or
// more (1 for small objects); each piece then carries the regression sums of its pixels, so a
// merge test of two pieces costs one fit of their summed accumulators instead of a pass over the
// pixels. Arcs are grown first, while a circle fits the joint pixels within half a pixel (an exact
// fit, code 0, is refused); an arc that a line also fits within a pixel is a flat curve. Lines are
// then merged while a line fits within a pixel; a flat curve that absorbs a line becomes a line.
#include "toolkit/cr2vlib/vr_pieces.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>

#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/cr2vlib/vr_record.h"

namespace zun::cr2vlib {

namespace {

// The partition proper; its pending stack is the only allocation.
void PartitionVertices(std::int16_t* breaks, const std::uint16_t* xs, const std::uint16_t* ys,
                       std::int32_t n, std::int32_t tolerance) {
    std::vector<std::int32_t> stack;
    std::int32_t s = 0, e = n - 1, out = 0;
    for (;;) {
        const std::int64_t dx = std::int64_t(xs[e]) - xs[s], dy = std::int64_t(ys[e]) - ys[s];
        std::int64_t largest = -1;
        std::int32_t at = s;
        for (std::int32_t i = s; i <= e; ++i) {
            const std::int64_t d =
                std::llabs((std::int64_t(ys[i]) - ys[s]) * dx - (std::int64_t(xs[i]) - xs[s]) * dy);
            if (d >= largest) largest = d, at = i;
        }
        const double length = std::sqrt(double(dx * dx + dy * dy));
        const bool passes = length == 0 || static_cast<std::int64_t>(largest / length) < tolerance;
        if (passes || at == s || at == e) {
            breaks[out++] = static_cast<std::int16_t>(s);
            if (stack.empty()) break;
            s = e;
            e = stack.back();
            stack.pop_back();
        } else {
            stack.push_back(e);
            e = at;
        }
    }
    breaks[out++] = static_cast<std::int16_t>(e);
    breaks[out] = -1;
}

}  // namespace

void vrMakePieces(std::vector<VrPieceEntry>& table, const std::vector<std::uint16_t>& xs,
                  const std::vector<std::uint16_t>& ys, std::int32_t tolerance,
                  std::vector<std::int16_t>* breaksOut) {
    const auto n = static_cast<std::int32_t>(xs.size());
    std::vector<std::int16_t> breaks(n + 2);
    PRTITION(breaks.data(), xs.data(), ys.data(), n, tolerance);
    table.clear();
    for (std::size_t k = 0; breaks[k + 1] != -1; ++k)
        table.push_back(
            VrPieceEntry{xs[breaks[k]], ys[breaks[k]], xs[breaks[k + 1]], ys[breaks[k + 1]]});
    if (breaksOut) *breaksOut = breaks;
}

std::int16_t vrFitPieceLine(const VrRegres& acc, VrPiece& piece, std::int32_t flags) {
    VrLineFit fit{};
    const std::int16_t code = vrRegresDirection(&acc, flags, &fit);
    if (code != kVrNoFit || fit.dx || fit.dy) {
        piece.x = fit.x, piece.y = fit.y, piece.dx = fit.dx, piece.dy = fit.dy;
    }
    return code;
}

void PRTITION(std::int16_t* breaks, const std::uint16_t* xs, const std::uint16_t* ys,
              std::int32_t n, std::int32_t tolerance) {
    try {
        PartitionVertices(breaks, xs, ys, n, tolerance);
    } catch (const std::bad_alloc&) {
        vrFailMemory("vrcadvtr", __LINE__, "PRTITION - Insufficient memory");
    }
}

void VrPieceSet::Build(const std::vector<std::uint16_t>& xs, const std::vector<std::uint16_t>& ys,
                       std::int32_t tolerance) {
    std::vector<std::int16_t> breaks;
    vrMakePieces(table, xs, ys, tolerance, &breaks);
    pieces.assign(table.size(), VrPiece{});
    for (std::size_t e = 0; e < table.size(); ++e) {
        VrRegres& acc = pieces[e].acc;
        std::int32_t x = xs[breaks[e]], y = ys[breaks[e]];
        vrRegresAddPoint(&acc, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y));
        for (std::int32_t v = breaks[e] + 1; v <= breaks[e + 1]; ++v) {
            while (x != xs[v] || y != ys[v]) {
                x += (xs[v] > x) - (xs[v] < x);
                y += (ys[v] > y) - (ys[v] < y);
                vrRegresAddPoint(&acc, static_cast<std::uint16_t>(x),
                                 static_cast<std::uint16_t>(y));
            }
        }
    }
}

std::size_t VrPieceSet::NextPresent(std::size_t i) const {
    std::size_t s = i + 1;
    while (s < pieces.size() && !pieces[s].present) ++s;
    return s;
}

void VrPieceSet::Absorb(std::size_t r, std::size_t s, const VrRegres& sum) {
    pieces[r].acc = sum;
    table[r].x2 = table[s].x2;
    table[r].y2 = table[s].y2;
    pieces[s].present = false;
}

void VrPieceSet::vrMergeLinePieces() {
    FitLines();
    MergeLines();
}

void VrPieceSet::vrMergePieces() {
    GrowArcs();
    FitLines();
    MergeLines();
}

// Each piece takes in its followers while a circle fits their joint pixels within half a pixel
// (an exact fit is refused); an arc that a line fits within a pixel becomes a flat curve.
void VrPieceSet::GrowArcs() {
    for (std::size_t r = 0; r < pieces.size(); r = NextPresent(r)) {
        if (!pieces[r].present) continue;
        for (std::size_t s = NextPresent(r); s < pieces.size(); s = NextPresent(r)) {
            VrRegres sum;
            vrRegresAdd(&pieces[r].acc, &pieces[s].acc, &sum);
            VrCircleFit circle{};
            const std::uint16_t code =
                vrUnsignedCode(vrRegresFitCircle(&sum, fit_flags::kDeviation, &circle));
            if (code < 1 || code > kVrArcDeviation) break;
            VrPiece& p = pieces[r];
            p.kind = kVrArc;
            p.x = circle.x, p.y = circle.y, p.radius = circle.radius;
            Absorb(r, s, sum);
        }
        VrPiece& p = pieces[r];
        if (p.kind == kVrArc) {
            VrPiece line = p;
            if (vrUnsignedCode(vrFitPieceLine(p.acc, line, fit_flags::kDeviation)) <=
                kVrLineDeviation)
                p.kind = kVrFlatCurve;
        }
    }
}

void VrPieceSet::FitLines() {
    for (VrPiece& p : pieces)
        if (p.present && p.kind == kVrLine) vrFitPieceLine(p.acc, p, 0);
}

// Each piece that is not an arc takes in its followers, up to the next arc, while a line fits
// their joint pixels within a pixel; a flat curve that takes in a line becomes a line.
void VrPieceSet::MergeLines() {
    for (std::size_t r = 0; r < pieces.size(); r = NextPresent(r)) {
        if (!pieces[r].present || pieces[r].kind == kVrArc) continue;
        for (std::size_t s = NextPresent(r); s < pieces.size(); s = NextPresent(r)) {
            if (pieces[s].kind == kVrArc) break;
            VrRegres sum;
            vrRegresAdd(&pieces[r].acc, &pieces[s].acc, &sum);
            VrPiece fit = pieces[r];
            if (vrUnsignedCode(vrFitPieceLine(sum, fit, fit_flags::kDeviation)) > kVrLineDeviation)
                break;
            fit.kind = kVrLine;
            pieces[r] = fit;
            Absorb(r, s, sum);
        }
    }
}

void VrPieceSet::vrMapCurvePieces() {
    for (VrPiece& p : pieces) vrFitPieceLine(p.acc, p, 0);
    MergeStraightFromFront();
    const auto present =
        std::count_if(pieces.begin(), pieces.end(), [](const VrPiece& p) { return p.present; });
    if (present > 2 && table.size() > 1) MergeStraightFromBack();
    CompactPresent();
    if (pieces.size() > 1) pieces[0].curve = true;
}

// Map mode: the whole sub-chain becomes the first piece when one line fits it; otherwise the
// first piece takes in its followers while a line fits them within half a pixel.
void VrPieceSet::MergeStraightFromFront() {
    VrRegres all{};
    for (const VrPiece& p : pieces) vrRegresAdd(&all, &p.acc, &all);
    VrPiece whole = pieces[0];
    if (vrUnsignedCode(vrFitPieceLine(all, whole, fit_flags::kDeviation)) <= kVrLineDeviation) {
        whole.acc = all;
        pieces[0] = whole;
        table[0].x2 = table.back().x2;
        table[0].y2 = table.back().y2;
    }
    for (std::size_t s = 1; s < pieces.size(); ++s) {
        VrRegres sum;
        vrRegresAdd(&pieces[0].acc, &pieces[s].acc, &sum);
        VrPiece fit = pieces[0];
        if (vrUnsignedCode(vrFitPieceLine(sum, fit, fit_flags::kDeviation)) > kVrArcDeviation)
            break;
        pieces[0] = fit;
        Absorb(0, s, sum);
    }
}

// Map mode: the last pieces are merged backwards while a line fits them within half a pixel.
void VrPieceSet::MergeStraightFromBack() {
    std::size_t last = pieces.size() - 1;
    while (!pieces[last].present) --last;
    while (last > 0) {
        std::size_t before = last - 1;
        while (before > 0 && !pieces[before].present) --before;
        if (!pieces[before].present) break;
        VrRegres sum;
        vrRegresAdd(&pieces[before].acc, &pieces[last].acc, &sum);
        VrPiece fit = pieces[before];
        if (vrUnsignedCode(vrFitPieceLine(sum, fit, fit_flags::kDeviation)) > kVrArcDeviation)
            break;
        pieces[before] = fit;
        Absorb(before, last, sum);
        last = before;
    }
}

// Drops the absorbed pieces and their entries.
void VrPieceSet::CompactPresent() {
    std::vector<VrPiece> keptPieces;
    std::vector<VrPieceEntry> keptEntries;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (!pieces[k].present) continue;
        keptPieces.push_back(pieces[k]);
        keptEntries.push_back(table[k]);
    }
    pieces = std::move(keptPieces);
    table = std::move(keptEntries);
}

void VrPieceSet::Clear() {
    table.clear();
    pieces.clear();
}

}  // namespace zun::cr2vlib
