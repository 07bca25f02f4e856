// The trained character patterns of the recognition: 20 x 20 patterns (glyphs), the open
// classifiers that hold them, the search orientations with their orientation maps, the
// classifier file format and the tables that matching reads.
//
// A glyph is a character scaled so that its larger side spans 15 cells around cell 10, its black
// cells 255 and every other cell a spread value that falls off with the distance to the nearest
// black cells. The first cell index runs along the picture's x axis, the second along y.
//
// A classifier file is big-endian throughout: a header of ten 16-bit words (16384, 2, 0, the
// version, 20, 20 and four reserved words) and then records of 416 bytes: the 8-byte label (which
// need not end in a NUL), orient, size, gorient, gsize (16-bit each) and the 400 cells, the first
// index slowest. An empty file is a classifier without patterns.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace zun::recognition {

inline constexpr int32_t kGridSize = 20;
inline constexpr int32_t kCellCount = kGridSize * kGridSize;
inline constexpr int32_t kLabelLength = 8;
inline constexpr uint8_t kBlackCell = 255;
inline constexpr int32_t kSpreadRadius = 5;
inline constexpr int32_t kGlyphRecordBytes = 416;
inline constexpr int32_t kClassifierHeaderBytes = 20;

// Results of ReadICRFile.
namespace read_result {
constexpr int32_t kRead = 0;
constexpr int32_t kCannotOpen = 16;
constexpr int32_t kShortRecord = 32;
constexpr int32_t kNotAClassifier = 64;
constexpr int32_t kNoMemory = -2;
}  // namespace read_result

struct icrGlyph {
    std::array<std::array<uint8_t, kGridSize>, kGridSize> cells{};  // [first index][second index]
    char id[kLabelLength] = {'?'};  // the label; NUL-terminated only when shorter than 8
    int16_t orient = 0;             // 0: compared at every search orientation; else only there
    int16_t size = 0;               // the character size the pattern stands for
    int16_t gorient = 0;            // kept as read
    int16_t gsize = 1;              // pixel size before normalising (larger side, at least 1)
    int32_t sumsqrs = 0;            // sum of squared cells / 400
};

// The label as text (at most 8 characters).
std::string GlyphLabel(const icrGlyph& glyph);
void SetGlyphLabel(icrGlyph& glyph, const char* label);
void ComputeSumSquares(icrGlyph& glyph);

struct icrFile {
    std::deque<std::unique_ptr<icrGlyph>> glyphs;  // newest first
    bool training = false;
    int32_t fileID = -1;
};

struct icrOrientMap {
    int16_t angle = 0;
    // For cell (j, k) of a stored pattern, the cell (row, column) of the pattern being recognised
    // turned by the angle; a negative row marks a cell outside the grid.
    std::array<std::array<std::array<int8_t, 2>, kGridSize>, kGridSize> cells{};
};

// ---- Engine tables ----

// Spreading weights w[j][k] = trunc(255 / e^((j j + k k) / divisor)), (n + 1) x (n + 1).
std::vector<std::vector<int32_t>> BuildWeightTable(int32_t n, int32_t divisor);
// The weights of radius 5, divisor 5 (built once).
const std::vector<std::vector<int32_t>>& icrWeightTable();
// p[j][k] = j k for bytes j, k, row j at j * 256.
std::vector<int32_t> BuildProductTable();
// The products (built once).
const std::vector<int32_t>& icrProductTable();

icrOrientMap BuildOrientationMap(int16_t angle);
void SpreadGlyph(icrGlyph& glyph, int32_t radius);
// Puts the pattern at the head of the classifier's list.
void PushICRGlyph(icrFile& file, std::unique_ptr<icrGlyph> glyph);

// ---- Classifier files ----

int32_t ReadICRFile(const char* fileName, icrFile* file, int32_t* count);
// 0 written; 19 the target is missing or not readable and writable, or no file could be made
// beside it; 6 a write or the replacement failed (the target then stays as it was).
int32_t WriteICRFile(const char* fileName, int32_t* count,
                     const std::deque<std::unique_ptr<icrGlyph>>& glyphs);

// ---- The engine's classifier state ----

struct ClassifierState {
    std::deque<std::unique_ptr<icrFile>> icrFileList;  // newest first
    int32_t highestFileID = 0;
    std::vector<int16_t> icrOrientList;  // as given to the last initialisation
    std::vector<icrOrientMap> maps;      // one per orientation, in that order
    uint32_t randomState = 12345;        // reserved header words
    // Counts the changes of what a search reads: files opened or closed, patterns added, changed
    // or removed, orientation maps built; a search index made at one count serves until the next.
    uint64_t changes = 0;
};
ClassifierState& Classifiers();
// Replaces the search orientations (kept in the given order).
void SetOrientationList(const int16_t* orientations, int32_t count);
// Rebuilds the orientation maps from the search orientations, one per orientation in order.
void BuildOrientationMaps();

// Files the glyph in the classifier in training; the glyph comes back when none is.
std::unique_ptr<icrGlyph> AddTrainingGlyph(std::unique_ptr<icrGlyph> glyph, const char* label,
                                           int32_t size, int32_t orientation);
bool AnyClassifierTraining();

// The operations (statuses of the edit engine).
int32_t reditOpTextICROpen(const char* fileName, int32_t* fileID, int32_t* numOfChars,
                           int32_t* failReason);
void reditOpTextICRTrain(int32_t fileID, int32_t trainOn);
int32_t reditOpTextICRSave(const char* fileName, int32_t fileID, int32_t* numOfChars);
int32_t reditOpTextICRClose(int32_t* fileID);
int32_t reditOpTextICRInit(const int16_t* orientations, int32_t count);

}  // namespace zun::recognition
