// The tracer: from the one-pixel skeleton of a frame to a graph of nodes and chains.
//
// Nodes sit at line ends, junctions and the corners where a skeleton run changes direction
// between rows; a chain is a sequence of pixel steps between two nodes, each step carrying the
// distance value of the pixel it reaches (ten times the local half width). Short spurs are
// pruned and chains meeting at a node of two links are joined into one.
//
// Step codes, rows growing downwards: 0 right, 1 down-right, 2 down, 3 down-left, 4 left,
// 5 up-left, 6 up, 7 up-right; the reverse of c is c + 4 mod 8. A chain's chamfer length in
// tenths of a pixel is 14 x steps - 4 x orthogonal steps.
#pragma once

#include <cstdint>

#include "toolkit/cr2vlib/vr_frame.h"

namespace zun::cr2vlib {

inline constexpr std::int16_t kVrHeadStep = -1;
inline constexpr std::int32_t kVrStepCodes = 8;
inline constexpr std::int32_t kVrStepDx[kVrStepCodes] = {1, 1, 0, -1, -1, -1, 0, 1};
inline constexpr std::int32_t kVrStepDy[kVrStepCodes] = {0, 1, 1, 1, 0, -1, -1, -1};

struct VrChain;
struct VrRecord;

// A link of a trace node: a chain while tracing, a vector record once the vectorisers have made
// records from the chain (exactly one of the two is set).
struct VrNodeLink {
    VrChain* chain;
    VrRecord* record;
};

struct VrStep {
    std::int16_t direction;  // step code, or -1 for the head; bit 15 is the analyser's mark
    std::uint16_t value;     // distance value of the pixel reached; bit 15 a ramp mark
};

struct VrTraceNode {
    VrTraceNode* prev;
    VrTraceNode* next;
    std::uint16_t flags;  // bit 0: lost a spur; bits 0-9 clear: an untouched end
    std::int32_t x, y;
    std::uint16_t value;
    std::uint16_t linkCount;
    VrNodeLink* links;  // the chains that start or end here (a loop is listed twice)
    std::uint16_t linkCapacity;
};

struct VrChain {
    VrChain* prev;
    VrChain* next;
    std::uint16_t flags;  // bits 12-15: analysis class
    VrTraceNode* startNode;
    VrTraceNode* endNode;
    std::int32_t stepCount;
    std::int32_t orthogonalSteps;
    VrStep* steps;  // steps[0] is the head; stepCount real steps follow
    std::int32_t stepCapacity;
    std::int32_t stepsUsed;  // head included
};

struct VrTraceResult {
    VrChain* firstChain;
    VrTraceNode* firstNode;
    std::int32_t pixelCount;
    std::uint16_t xmin, xmax, ymin, ymax;
};

inline constexpr std::uint16_t kVrSpurLost = 1;
inline constexpr std::uint16_t kVrNodeTouchedBits = 0x03ff;

// Consumes the frame.
VrTraceResult* VrTracer(VrFrame* frame);
// Takes the chain out of its nodes' link lists; a node left without links is freed.
void vrRemoveChain(VrTraceResult* result, VrChain* chain);
void vrFreeChain(VrChain* chain);
void vrFreeTraceResult(VrTraceResult* result);
std::int32_t vrChamferLength(const VrChain* chain);

// Building blocks shared with the vectorisers.
VrTraceNode* vrNewTraceNode(std::int32_t x, std::int32_t y, std::uint16_t value);
VrChain* vrNewChain();
void vrAddNodeLink(VrTraceNode* node, VrNodeLink link);
void vrAddNodeLink(VrTraceNode* node, VrChain* chain);
// Replaces the first link to `from` by `to`, or appends `to` when there is none.
void vrReplaceNodeLink(VrTraceNode* node, VrChain* from, VrNodeLink to);
void vrReplaceNodeLink(VrTraceNode* node, VrChain* from, VrChain* to);
// Removes link k, the later links moving up.
void vrRemoveNodeLinkAt(VrTraceNode* node, std::uint16_t k);
void vrAppendStep(VrChain* chain, std::int16_t direction, std::uint16_t value);

}  // namespace zun::cr2vlib
