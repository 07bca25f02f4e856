// The options that the raster-to-vector and rasterise dialogs (and the command-line prompts that
// stand in for them) keep between commands: the user's last accepted choices. The gap jump
// (`vectorizeValue`) and the keep-entities flag (`rasterizeFlag`) live with the settings globals,
// since the configuration file sets them too.
#pragma once

#include <cstdint>

// Line widths of smoothed lines.
enum VectorizeWidthModes : int32_t {
    kWidthMeasuredWindow = 0,  // a fixed width measured with a window
    kWidthPenTable = 1,        // the nearest width of the pen table
    kWidthAverage = 2,         // each line's own average width
    kWidthFixedTyped = 3,      // a fixed width typed
    kWidthMeasuredPick = 4,    // a fixed width measured by picking line work
};

// Preferred line angles of the vectoriser.
enum VectorizeAngleModes : int32_t {
    kAnglesOrthogonal = 0,
    kAnglesNone = 1,
    kAnglesReference = 2,  // the angles of reference lines the user picks
};

struct VectorizeOptionsState {
    int32_t VectorizeContourMode = 0;  // 0 line vectorising, 1 contours (outlines)
    int32_t VectorizeAngleMode = kAnglesOrthogonal;
    int32_t VectorizeLinear = 0;      // promote alignments (hands the gap jump on)
    int32_t VectorizeAngleList = 0;   // rectify: a typed list of preferred angles is in use
    int32_t VectorizeArrowheads = 0;  // recognise arrowheads
    int32_t VectorizeLinestyles = 0;  // alignment flag: recognise line styles
    int32_t VectorizeSpline = 0;      // curve output: traced outlines become splines
    int32_t VectorizeByWidth = 0;     // pen output: each entity takes the nearest pen's width
    int32_t VectorizeKeepRaster = 1;  // keep the raster after vectorising
    int32_t VectorizeWidthMode = kWidthAverage;
    int32_t VectorizeSmoothing = 2;  // stored as 10 minus the slider index
    double EntityElevation = 0.0;    // z of the entities the builders make
    // Non-zero: a fresh dialog starts with the stored width mode; 0 after a width was measured,
    // when it starts with the typed-width mode and the measured width. Shared by both dialogs.
    int32_t UseStoredWidthMode = -1;
};

VectorizeOptionsState& VectorizeOptions();

struct RasterizeOptionsState {
    int32_t RasterizeShxText = 1;       // the SHX text check box
    int32_t RasterizeTtfLineWidth = 0;  // TrueType text drawn with the line width
    int32_t RasterizeWidthMode = 3;     // 1 widths from the pen table, 3 one fixed width
};

RasterizeOptionsState& RasterizeOptions();

// The reference-angle list of the raster-to-vector driver, emptied by the angle-mode choices.
inline constexpr int32_t kReferenceAngleLimit = 20;
struct ReferenceAngleListState {
    double angles[kReferenceAngleLimit] = {};
    int32_t count = 0;
};
ReferenceAngleListState& ReferenceAngleList();
