// The least-squares fit shared by the line, circle and arc tracers: exact integer power sums of
// the middle points of pixel slices, turned into the principal direction and mean point of a line
// or the centre and radius of a circle. One fit at a time: the accumulator and its results are
// module state that the tracing stages read while they run.
#pragma once

#include <cstdint>

// Accumulator modes.
inline constexpr uint32_t kLineFitModeLine = 255;
inline constexpr uint32_t kLineFitModeCircle = 0;

// The results of the last fit.
struct LineFitResult {
    int16_t meanX = 0;  // mean point of the last line fit
    int16_t meanY = 0;
    int16_t dirX = 0;  // its direction, a unit vector scaled to 32767
    int16_t dirY = 0;
    int32_t centreX = 0;  // centre of the last circle fit
    int32_t centreY = 0;
    int16_t radius = 0;  // its radius; 0 when there is no circle
};

void LineFitReset(uint32_t mode);
// Adds one point (non-negative 16-bit coordinates).
void LineFitAddPoint(int32_t x, int32_t y);
void LineFitDirection();
void CircleFitFromSums();
// The results, readable and writable (the tracers clear the circle before a line trace).
LineFitResult& LineFitResults();
