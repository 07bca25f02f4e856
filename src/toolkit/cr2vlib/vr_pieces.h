// The pieces of one sub-chain in the vectorisers: the sub-chain's vertices are partitioned
// (Douglas-Peucker) into pieces, each piece holding the regression sums of the pixels it covers,
// and neighbouring pieces are merged into arcs, flat curves and lines while a circle or a line
// still fits their joint pixels.
//
// Coordinates are 16-bit pixels of the picture. The piece table and the pieces run in parallel:
// entry k holds the first and last vertex of piece k; a piece absorbed into its predecessor stays
// in place, marked not present, and its predecessor's entry takes over its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolkit/cr2vlib/vr_regres.h"

namespace zun::cr2vlib {

inline constexpr std::uint16_t kVrLineDeviation = 255;  // a line fits within one pixel
inline constexpr std::uint16_t kVrArcDeviation = 127;   // a circle fits within half a pixel

// A deviation code read as unsigned 16-bit, so that "no fit" (negative) always fails a bound.
inline std::uint16_t vrUnsignedCode(std::int16_t code) {
    return static_cast<std::uint16_t>(code);
}

// An entry of a piece table: the first and last vertex of a piece (also the left or right
// boundary pieces of a blob outline).
struct VrPieceEntry {
    std::uint16_t x1, y1, x2, y2;
};

struct VrPiece {
    std::int32_t kind = 1;      // 1 line, 2 flat curve, 3 arc
    std::int32_t x = 0, y = 0;  // fitted point (line) or centre
    std::int16_t dx = 0, dy = 0;
    std::int32_t radius = 0;
    VrRegres acc{};
    bool present = true;
    bool curve = false;  // map mode: the sub-chain becomes one curve
};

// Iterative Douglas-Peucker: the break indices of n vertices, first 0, last n - 1, then -1.
void PRTITION(std::int16_t* breaks, const std::uint16_t* xs, const std::uint16_t* ys,
              std::int32_t n, std::int32_t tolerance);

// PRTITION, then one table entry per pair of consecutive breaks; the breaks are handed back
// when asked for.
void vrMakePieces(std::vector<VrPieceEntry>& table, const std::vector<std::uint16_t>& xs,
                  const std::vector<std::uint16_t>& ys, std::int32_t tolerance,
                  std::vector<std::int16_t>* breaksOut = nullptr);

// The line fit of an accumulator into a piece's carrier; the deviation code when asked for.
std::int16_t vrFitPieceLine(const VrRegres& acc, VrPiece& piece, std::int32_t flags);

class VrPieceSet {
public:
    // Partitions the vertices and fills each piece with the pixels from its first vertex to its
    // last (the pixels between two vertices are steps of one direction).
    void Build(const std::vector<std::uint16_t>& xs, const std::vector<std::uint16_t>& ys,
               std::int32_t tolerance);
    // Small objects: lines only, merged while a line fits within a pixel.
    void vrMergeLinePieces();
    // Arc growing, then line merging.
    void vrMergePieces();
    // Map mode: a sub-chain whose pieces do not merge into one line becomes one curve.
    void vrMapCurvePieces();

    std::size_t NextPresent(std::size_t i) const;
    void Clear();

    std::vector<VrPieceEntry> table;
    std::vector<VrPiece> pieces;

private:
    void Absorb(std::size_t r, std::size_t s, const VrRegres& sum);
    void GrowArcs();
    void FitLines();
    void MergeLines();
    void MergeStraightFromFront();
    void MergeStraightFromBack();
    void CompactPresent();
};

}  // namespace zun::cr2vlib
