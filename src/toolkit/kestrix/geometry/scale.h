// Scaling a picture, or a window of it, row by row.
//
// The source window [left, right) x [top, bottom) (doubles, in source pixels) is mapped onto
// outputRows x outputColumns output pixels by the exact factor of each axis. Output pixel (j, i)
// covers the window cell [left + j sx, left + (j + 1) sx) x [top + i sy, top + (i + 1) sy), with
// sx and sy the window's width and height over the output's. Reducing (a cell of a pixel or more)
// makes the output pixel black when any source pixel the cell touches is black, so a one-pixel
// line survives any reduction; enlarging takes the source pixel under the cell's centre, which
// replicates pixels. A window exactly as large as the output is a plain crop. Outside the picture
// is white.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::kestrix {

// Called after each output row has been written into the row buffer (runs with exclusive ends,
// offset by the first output column, ended by -1, -1); returns the buffer for the next row, or
// null to stop the scaling (which then fails).
using ScaleRowSink = int32_t* (*)(void* context);
// Called after each output row has been written into the bitmap buffer (output column j at pixel
// j); returns the buffer for the next row, or null to stop.
using ScaleBitmapSink = TileWord* (*)(void* context);
// Called once per black run of an output row: first and last column inclusive, offset by the
// first output column, and the output row counted from the first output row.
using ScaleRunSink = void (*)(int32_t firstColumn, int32_t lastColumn, int32_t row);

// The whole picture scaled: floor(n x factor) + 1 pixels a side. With keep 0 the source is
// freed on success (and refused with error 3 while it records undo). Null on failure: error 9
// for a factor that is not positive and finite, 19 when the scaling fails.
TPicture* ScaleTPicture(TPicture* picture, double rowFactor, double columnFactor, int32_t keep);

// Scales the window to the output, handing every output row (empty ones too) to the row sink
// and/or the bitmap sink. No output rows or columns is success. 1 done; 0 when a sink stops it,
// when memory is short (error 1) or when the window is empty or no sink is given (error 9).
int ScaleTPictureWindow(const TPicture* source, void* context, int32_t* rowBuffer,
                        ScaleRowSink rowSink, TileWord* bitmapBuffer, ScaleBitmapSink bitmapSink,
                        int32_t firstOutputRow, int32_t firstOutputColumn, int32_t outputRows,
                        int32_t outputColumns, double top, double left, double bottom,
                        double right);

// As ScaleTPictureWindow, calling the run sink once per black run.
int ScaleTPictureWindowRuns(const TPicture* source, ScaleRunSink runSink, int32_t firstOutputRow,
                            int32_t firstOutputColumn, int32_t outputRows, int32_t outputColumns,
                            double top, double left, double bottom, double right);

}  // namespace zun::kestrix
