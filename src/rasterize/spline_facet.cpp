// Adaptive facetting of splines (see spline_facet.h for the method).
#include "rasterize/spline_facet.h"

#include <algorithm>
#include <cmath>

#include "platform/cad/editor.h"
#include "shell/command_line_output.h"
#include "shell/prompt_table.h"
#include "support/qova_prompts.h"

namespace {

// Two directions are parallel when the sine of their angle is below this (squared).
constexpr double kParallel = 1e-12;

AcGeVector3d Scaled(const AcGeVector3d& v, double s) {
    return {v.x * s, v.y * s, v.z * s};
}

double Dot(const AcGeVector3d& a, const AcGeVector3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The closest points of the lines p1 + s d1 and p2 + t d2; false when the lines are parallel. A
// zero direction takes the other line's foot of that point; parallel lines take the first line's
// origin and its foot on the second.
bool ClosestPointsOfLines(const AcGePoint3d& p1, const AcGeVector3d& d1, const AcGePoint3d& p2,
                          const AcGeVector3d& d2, AcGePoint3d* on1, AcGePoint3d* on2) {
    const AcGeVector3d r = p1 - p2;
    const double a = Dot(d1, d1);
    const double b = Dot(d1, d2);
    const double c = Dot(d2, d2);
    const double d = Dot(d1, r);
    const double e = Dot(d2, r);
    const double denominator = a * c - b * b;
    double s = 0.0;
    double t = 0.0;
    bool crossing = true;
    if (a <= 0.0 && c <= 0.0) {
    } else if (a <= 0.0) {
        t = e / c;
    } else if (c <= 0.0) {
        s = -d / a;
    } else if (std::fabs(denominator) <= kParallel * a * c) {
        t = e / c;
        crossing = false;
    } else {
        s = (b * e - c * d) / denominator;
        t = (a * e - b * d) / denominator;
    }
    *on1 = p1 + Scaled(d1, s);
    *on2 = p2 + Scaled(d2, t);
    return crossing;
}

double DistanceToLine(const AcGePoint3d& p, const AcGePoint3d& a, const AcGePoint3d& b) {
    const AcGeVector3d chord = b - a;
    const double length2 = Dot(chord, chord);
    const AcGeVector3d w = p - a;
    if (length2 <= 0.0) return w.length();
    const AcGeVector3d foot = Scaled(chord, Dot(w, chord) / length2);
    return (w - foot).length();
}

double DistanceToChord(const AcGePoint3d& p, const AcGePoint3d& a, const AcGePoint3d& b) {
    const AcGeVector3d chord = b - a;
    const double length2 = Dot(chord, chord);
    const AcGeVector3d w = p - a;
    const double along = length2 > 0.0 ? std::clamp(Dot(w, chord) / length2, 0.0, 1.0) : 0.0;
    return (w - Scaled(chord, along)).length();
}

// The end's derivative leads away from the chord's direction: the curve turns back, or sets off
// across the chord, somewhere between the ends. A zero derivative says nothing.
bool LeavesTheChord(const AcGeVector3d& derivative, const AcGeVector3d& chord) {
    return Dot(derivative, derivative) > 0.0 && Dot(derivative, chord) <= 0.0;
}

}  // namespace

FacetSpline::~FacetSpline() {
    FreeNodes();
}

void FacetSpline::FreeNodes() {
    while (first_) {
        FacetNode* next = first_->next;
        delete first_;
        first_ = next;
    }
}

AcGePoint3d FacetSpline::PointAt(double parameter) const {
    AcGePoint3d point;
    curve_->getPointAtParam(parameter, point);
    return point;
}

FacetNode* FacetSpline::MakeNode(double parameter) {
    auto* node = new FacetNode;
    node->parameter = parameter;
    curve_->getPointAtParam(parameter, node->point);
    curve_->getFirstDeriv(parameter, node->derivative);
    return node;
}

int32_t FacetSpline::SetSpline(const AcDbSpline* spline, double chordTolerance, int32_t nodeLimit) {
    FreeNodes();
    curve_ = spline;
    chordTolerance_ = chordTolerance;
    nodeLimit_ = nodeLimit;
    nodeCount_ = 0;
    refined_ = 0;
    largestDeviation_ = 0.0;
    int32_t degree = 0;
    bool rational = false;
    bool closed = false;
    bool periodic = false;
    AcGePoint3dArray controlPoints;
    AcGeDoubleArray knots;
    AcGeDoubleArray weights;
    double controlTolerance = 0.0;
    double knotTolerance = 0.0;
    if (!spline || spline->getNurbsData(degree, rational, closed, periodic, controlPoints, knots,
                                        weights, controlTolerance, knotTolerance) != Acad::eOk) {
        acutPrintf(L"Problems extracting Nurbs Data\n");
        return 0;
    }
    // From the last knot down; the knot just below a kept one is passed over.
    int32_t i = knots.length() - 1;
    if (i < 0) return 0;
    double last = knots[i];
    while (i > 0) {
        --i;
        const double v = knots[i];
        if (first_ && std::fabs(v - last) <= knotTolerance) continue;
        FacetNode* node = MakeNode(v);
        node->next = first_;
        if (first_) first_->previous = node;
        first_ = node;
        ++nodeCount_;
        --i;
        last = v;
    }
    return 1;
}

int32_t FacetSpline::Refine() {
    FacetNode* a = first_;
    FacetNode* b = a ? a->next : nullptr;
    while (nodeCount_ <= nodeLimit_) {
        if (!b) {
            refined_ = 1;
            return 1;
        }
        double split = 0.0;
        double deviation = 0.0;
        if (TestSegment(*a, *b, &split, &deviation)) {
            largestDeviation_ = std::max(largestDeviation_, deviation);
            a = b;
            b = b->next;
            continue;
        }
        FacetNode* node = MakeNode(split);
        node->previous = a;
        node->next = b;
        a->next = node;
        b->previous = node;
        b = node;
        ++nodeCount_;
    }
    const FacetNode* end = first_;
    while (end->next) end = end->next;
    const double span = end->parameter - first_->parameter;
    const double done = span != 0.0 ? (a->parameter - first_->parameter) / span * 100.0 : 0.0;
    PrintFormatted(GetPrompt(prompt::kSplineNodeLimit), nodeLimit_, done);
    acutPrintf(L"\n");
    return 0;
}

int32_t FacetSpline::Facet(AcGePoint3dArray& points) {
    const int32_t result = refined_ ? 1 : Refine();
    if (!result) return 0;
    points.setLogicalLength(0);
    for (const FacetNode* node = first_; node; node = node->next) points.append(node->point);
    return result;
}

int32_t FacetSplineChordal::TestSegment(const FacetNode& a, const FacetNode& b, double* split,
                                        double* deviation) {
    const double middle = (a.parameter + b.parameter) * 0.5;
    AcGePoint3d onA;
    AcGePoint3d onB;
    const bool crossing =
        ClosestPointsOfLines(a.point, a.derivative, b.point, b.derivative, &onA, &onB);
    const double corner =
        std::max(DistanceToLine(onA, a.point, b.point), DistanceToLine(onB, a.point, b.point));
    // Parallel tangents that are not one line never meet: the corner lies at infinity.
    const bool apart = !crossing && (onB - onA).length() > ChordTolerance();
    *deviation =
        apart ? HUGE_VAL : std::max(corner, DistanceToChord(PointAt(middle), a.point, b.point));
    const AcGeVector3d chord = b.point - a.point;
    if (ChordTolerance() < *deviation || LeavesTheChord(a.derivative, chord) ||
        LeavesTheChord(b.derivative, chord)) {
        *split = middle;
        return 0;
    }
    return 1;
}
