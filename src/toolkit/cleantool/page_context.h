// The page context: everything the clean-up learns about one page image while it cleans it, the
// records it holds (text rows, regions, columns, the spread record of a two-page scan with its
// gutter objects and their strips), the object classes the steps write, and the grid queries.
//
// Coordinates are page pixels (x right, y down), boxes inclusive. Rows, regions, columns and
// objects of vertical text may be held with x and y exchanged; their transposed (swapped) flag
// says so, and a step that needs page coordinates swaps the record back first.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "toolkit/cleantool/levels.h"
#include "toolkit/kestrix/rast/rast.h"

namespace zun::cleantool {

// Object classes written by the clean-up.
namespace object_class {
constexpr uint8_t kUnclassified = 0;
constexpr uint8_t kTextMember = 1;  // text modes: member of a text row
constexpr uint8_t kDelete = 2;
constexpr uint8_t kKeep = 4;
constexpr uint8_t kGutterCandidate = 7;  // gutter object under examination
constexpr uint8_t kTextLine = 8;         // text-line member found by the feature tables
constexpr uint8_t kNotText = 0x10;       // frame, rule line, page edge
constexpr uint8_t kGutterContent = 0x20;
constexpr uint8_t kSpeckle = 0x40;
// The deletion rule: erased when (class AND 0xBD) is 0 and the class is not 0x42.
constexpr uint8_t kKeepBits = 0xBD;
constexpr uint8_t kKeptException = 0x42;
}  // namespace object_class

inline bool DeletedByRule(uint8_t cls) {
    return (cls & object_class::kKeepBits) == 0 && cls != object_class::kKeptException;
}

// Clean modes.
namespace clean_mode {
constexpr int32_t kClean = 1;
constexpr int32_t kTextPick = 8;
constexpr int32_t kTextExtract = 16;
}  // namespace clean_mode

struct ctRow {
    ctRow* next;
    ctRow* prev;
    int32_t xmin, ymin, xmax, ymax;
    int32_t width, height;
    uint8_t transposed;
    int32_t topLine, baseLine;
    int32_t rowHeight;
    std::vector<ctObject*> members;  // in growing order, each of class 4
    int32_t horizontal;              // 1 grown left and right, 0 up and down
    int32_t kind;                    // row_measure: 1 top, 2 bottom, 3 both or widened, 4 uniform
    int32_t solidCount;
    int32_t noiseCache;  // noise density + 1 once computed
};

struct ctRegion {
    int32_t xmin, ymin, xmax, ymax;
    int32_t width, height;
    uint8_t swapped;
    std::vector<ctRow*> rows;
    int64_t area;
    int32_t horizontal;
};

struct ctColumn {
    int32_t xmin, ymin, xmax, ymax;
    int32_t width, height;
    uint8_t swapped;
    std::vector<ctRegion*> members;  // top to bottom
};

struct ctPoint32 {
    int32_t x, y;
};

struct ctSample {
    int32_t position;  // column of a horizontal strip's cut, row of a vertical strip's cut
    int32_t firstInk;
    int32_t lastEnd;  // exclusive
    int16_t span;     // lastEnd - firstInk + 1; 1 without ink; negative when disabled
    int16_t gaps;     // white between the first and the last run
};

// Strip kinds.
namespace strip_kind {
constexpr int32_t kNone = 0;
constexpr int32_t kCandidate = 1;
constexpr int32_t kHollow = 2;
constexpr int32_t kUniform = 3;
constexpr int32_t kRejected = 16;
}  // namespace strip_kind

inline bool IsCandidate(int32_t kind) {
    return kind == strip_kind::kCandidate || kind == strip_kind::kUniform;
}

struct ctStrip {
    int32_t xmin, ymin, xmax, ymax;
    ctPoint32 endA1, endA2, endB1, endB2;
    int32_t sector;
    int32_t distance;
    int32_t length;
    int32_t width;
    int32_t kind;
    int32_t used;
    std::vector<ctSample> samples;
    int32_t peaks[3][2];  // (span, count), largest first
};

struct ctStripLink {
    uint8_t code;  // hPos + vPos
    uint8_t hIndex, hPos, vIndex, vPos;
};

struct ctGutter {
    ctObject* object;
    TPicture* image;       // the object's pixels, moved out of the page
    TPicture* transposed;  // its transposed copy
    int32_t out;           // 1 while its pixels are out of the page awaiting a decision
    int32_t hCount, vCount;
    int32_t sampleStep;
    int32_t maxSamples;
    std::vector<ctStrip> strips;  // horizontal first (the last found first), then vertical
    std::vector<ctStripLink> links;
};

struct ctSpread {
    std::vector<ctGutter*> objects;  // newest first
    gPoint pages[2][4];              // p0 top left, p1 top right, p2 bottom right, p3 bottom left
    int32_t orientation;             // 0 one page, 1 horizontal gutter, 2 vertical gutter
};

// A reusable object list for grid queries; the page keeps them in its list pool.
struct ctGridList {
    std::vector<ctObject*> items;
    bool inUse = false;
};

struct ctPage {
    std::vector<std::unique_ptr<ctGridList>> listPool;
    int32_t xmin, ymin, xmax, ymax;  // the text area still to be cleaned
    int32_t width, height;
    TPicture* image;
    ctObject* firstObject;
    ctObject** objects;
    std::vector<ctObject*> removedObjects;
    int32_t objectCount;
    ctLevel* levels;
    ctGrid grid;
    std::vector<ctRow*> rows;  // the text rows in list order
    std::vector<ctRegion*> regions;
    std::vector<ctColumn*> columns;
    std::vector<int32_t> heightHist, heightScratch;
    int32_t minObjectSize;
    int32_t dpiInt;
    int32_t smallDim;
    int32_t textSize;
    int32_t rowHeightRef;
    int32_t textSizeMax;
    int32_t bigSize, bigSizeMin, bigSizeMax;
    int32_t thirdSize, thirdSizeMin, thirdSizeMax;
    int32_t halfSize, halfSizeMin, halfSizeMax;
    zun::kestrix::rastGC gc;
    int32_t lineHeavy;
    int32_t dpi;
    int32_t textHeightMax;
    int32_t pageKind;
    int32_t keepRatio;
    int32_t cleanMode;
    ctSpread* spread;
    double bigBox[4];
    double creaseMinX, creaseMinY;
    int32_t turned;
    int32_t textExtract;
    int32_t textPick;
    int32_t undoWasRecording;  // text pick: recording stopped while the page is turned
    int32_t stripMinWidth;     // crease width threshold of the strip classification
};

ctPage* CreatePageContext(TPicture* image, int32_t mode);
void FreePageContext(ctPage* page);
// Frees the gutter objects' pictures; pixels still out of the page go back into it first.
void gutter_images_free(ctPage* page);

// Fills list with the objects of the cells under the box whose class has no bit outside
// classMask, lying wholly inside the box (inside 1) or meeting it (inside 0).
int32_t grid_collect_objects(ctGrid* grid, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                             int32_t margin, std::vector<ctObject*>& list, int32_t inside,
                             uint32_t classMask);

// A free list of the page's pool (a new one when all are in use), marked in use and empty.
ctGridList* grid_new_item(ctPage* page);
// Marks a list of the pool free again.
void grid_release_list(ctGridList* list);

void SwapRowAxes(ctRow* row);
void SwapRegionAxes(ctRegion* region);
void SwapColumnAxes(ctColumn* column);

// The page's level 0.
inline ctLevel* Level0(ctPage* page) {
    return level_seek(page->levels, 0);
}

}  // namespace zun::cleantool
