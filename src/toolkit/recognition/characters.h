// The characters of a conversion: the segmented pixel groups and what recognition made of them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "toolkit/kestrix/picture/pixel_address.h"
#include "toolkit/recognition/classifier.h"
#include "toolkit/recognition/recognition.h"

namespace zun::recognition {

using kestrix::PixelPoint;

struct charNode {
    int32_t centreX = 0;
    int32_t centreY = 0;
    std::vector<PixelPoint> points;  // whole pixel coordinates
};

struct CharBox {
    double xmin = 0;
    double xmax = 0;
    double ymin = 0;
    double ymax = 0;
};

struct charResult {
    std::array<int32_t, kLabelLength> label{};  // first 0: left out of every string
    int32_t confidence = 0;
    int32_t orientation = 0;
    int32_t size = 0;
    int32_t height = 0;
    PixelPoint position{};
    CharBox box{};
};

struct CharExtent {
    int32_t xmin = 1000000;
    int32_t ymin = 1000000;
    int32_t xmax = 0;
    int32_t ymax = 0;
};
CharExtent CharacterExtent(const charNode& node);

// The 8-connected groups of pixels of colour 1, in scan order; false on memory failure.
bool SegmentCharacters(TPicture* picture, std::vector<charNode>* nodes);

// 1 recognised; 0 failed or cancelled.
int32_t RecognizeCharacters(const std::vector<charNode>& nodes, const ConvertRequest& request,
                            std::vector<charResult>* results);

// Reading order along the lines of a text frame: passes over neighbouring pairs swap them while
// some character from the head up to the first of the pair shares a line with the second and
// lies wholly to its right. `order` indexes `results`.
void SortReadingOrder(const std::vector<charResult>& results, std::vector<size_t>& order);

// Makes the glyph of a character: kNormalized, or kOutsideLimits when its size (the larger of
// its width and height) lies outside the limits.
inline constexpr int32_t kNormalized = 1;
inline constexpr int32_t kOutsideLimits = -1;
int32_t NormalizeCharacter(const charNode& node, const char* label, int32_t orient, int32_t size,
                           int32_t radius, int32_t minSize, int32_t maxSize, icrGlyph* glyph);
// Best match among the open classifiers under the current orientation maps.
struct Classification {
    std::array<int32_t, kLabelLength> label{};
    int32_t confidence = 0;
    int32_t orientation = 0;
    int32_t size = 0;
};
Classification ClassifyCharacter(const icrGlyph& unknown);

// Display functions of the verify dialogs and the state they read.
int32_t ShowVerifyRegion(int32_t width, int32_t height, rastRunSinkFn run);
int32_t EmitOutlineRuns(int32_t width, int32_t height, rastRunSinkFn run);
int32_t EmitGlyphCells(int32_t width, int32_t height, rastRunSinkFn run);
int32_t NoRegionDisplay(int32_t width, int32_t height, rastRunSinkFn run);
void SetVerifyDisplay(std::vector<PixelPoint> points, int32_t scale, int32_t centreX,
                      int32_t centreY);
void ClearVerifyDisplay();

// Splits characters that touch, with the loaded reference patterns; false on memory failure.
bool ReferencePatternsLoaded();
bool SplitTouchingCharacters(std::vector<charNode>* nodes, int32_t maxCharSize,
                             int32_t minCharSize);

}  // namespace zun::recognition
