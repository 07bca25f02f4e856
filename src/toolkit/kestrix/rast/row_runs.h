// Reading the runs of one colour from a picture row, and writing runs back, for the selection
// back ends. Runs are (start, end) with the end exclusive, as in an Sline.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::kestrix {

struct RowRun {
    int32_t start;
    int32_t end;  // exclusive
};

// The runs of `colour` (1 black, 0 white) of the row between columns t and u (inclusive; t <= u,
// both inside the picture). White runs are the complement of the black ones within t..u.
void ReadColourRuns(const TPicture* picture, int32_t row, int32_t t, int32_t u, int32_t colour,
                    std::vector<RowRun>& runs);

// Paints the runs into the row in `colour`; false when a tile cannot be had (error 1).
bool WriteRowRuns(TPicture* picture, int32_t row, const std::vector<RowRun>& runs, int32_t colour);
bool WriteRowRuns(TPicture* picture, int32_t row, const RowRun* runs, std::size_t count,
                  int32_t colour);

// Makes every pixel beyond the width and the height in the edge tiles white, so that a later
// enlargement, flip or move shows no stale pixels. False when a tile cannot be had (error 1).
bool WhitenPaddingTPicture(TPicture* picture);

}  // namespace zun::kestrix
