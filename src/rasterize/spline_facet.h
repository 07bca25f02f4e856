// A spline as a list of chords that follow it within a chord tolerance.
//
// The list starts from the distinct knots of the spline (the ends of its polynomial pieces) and
// is refined where it does not yet follow the curve: a segment whose chord strays too far is
// split at its middle parameter, depth first, until every segment passes or the node limit is
// reached. The chordal test measures how far the corner where the two end tangents meet lies
// from the chord: for a smooth curve between two close nodes the curve lies inside the triangle
// of chord and tangents, so that distance bounds the curve's deviation. Between nodes far apart
// that triangle need not hold the curve (a hump whose tangents meet near the chord, a U whose
// tangents never meet), so the test also takes the distance of the curve's middle point from the
// chord, and splits a segment whose end tangents do not both run along the chord from a to b.
// Parameters are the spline's own; points and tolerances are drawing units.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/cad/database.h"

struct FacetNode {
    double parameter = 0.0;
    AcGePoint3d point;
    AcGeVector3d derivative;
    FacetNode* previous = nullptr;
    FacetNode* next = nullptr;
};

class FacetSpline {
public:
    FacetSpline() = default;
    virtual ~FacetSpline();
    FacetSpline(const FacetSpline&) = delete;
    FacetSpline& operator=(const FacetSpline&) = delete;

    // Binds the spline and builds the knot nodes; 0 when its NURBS data cannot be read.
    int32_t SetSpline(const AcDbSpline* spline, double chordTolerance, int32_t nodeLimit);
    // The curve points in parameter order; 0 when the node limit was passed.
    int32_t Facet(AcGePoint3dArray& points);
    int32_t Refine();
    // 1 when the segment from a to its next node b is good enough; else 0 and the parameter to
    // split at. `deviation` receives the segment's deviation.
    virtual int32_t TestSegment(const FacetNode& a, const FacetNode& b, double* split,
                                double* deviation) = 0;

    int32_t NodeCount() const { return nodeCount_; }
    double LargestDeviation() const { return largestDeviation_; }
    double ChordTolerance() const { return chordTolerance_; }
    const FacetNode* FirstNode() const { return first_; }

protected:
    // The curve's point at the parameter.
    AcGePoint3d PointAt(double parameter) const;

private:
    FacetNode* MakeNode(double parameter);
    void FreeNodes();

    const AcDbSpline* curve_ = nullptr;
    FacetNode* first_ = nullptr;
    int32_t refined_ = 0;
    double chordTolerance_ = 0.0;
    double largestDeviation_ = 0.0;
    int32_t nodeCount_ = 0;
    int32_t nodeLimit_ = 0;
};

class FacetSplineChordal : public FacetSpline {
public:
    int32_t TestSegment(const FacetNode& a, const FacetNode& b, double* split,
                        double* deviation) override;
};
