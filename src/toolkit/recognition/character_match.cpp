// Recognising one character: normalising it into a glyph and matching it by normalised
// correlation against every trained glyph, plus the questions to the user and training.
//
// The score of two glyphs is 255 S / sqrt(A B), S the mean product of meeting cells and A, B the
// mean squares of each: 255 for identical glyphs, lower the more they differ. A stored glyph with
// orientation 0 meets the unknown through each search orientation's map; one trained at another
// orientation meets it cell for cell under that orientation only. A quick score over 25 cells
// decides whether the full 400-cell score is worth computing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/recognition/characters.h"

namespace zun::recognition {
namespace {

constexpr int32_t kNormalSpan = 15;
constexpr int32_t kGridCentre = 10;
constexpr int32_t kNoScore = -32000;
constexpr int32_t kMaxScore = 255;
constexpr int32_t kQuickStep = 4;
constexpr int32_t kQuickCells = 25;
constexpr int32_t kFullCircle = 360;
constexpr int32_t kQuickLanes = 32;  // the 25 quick cells, side by side and padded with zeros

// Held as 16-bit numbers, whose products the processor sums two at a time.
using QuickCells = std::array<int16_t, kQuickLanes>;

int32_t ClampScore(double score) {
    return std::min(static_cast<int32_t>(std::trunc(score)), kMaxScore);
}

// The quick cells (first and second index 0, 4, 8, 12, 16) of a 20 x 20 grid, the first index
// slowest, with the cells that `keep` refuses set to 0.
template <typename Cell, typename Keep>
QuickCells QuickCellsOf(Cell cell, Keep keep) {
    QuickCells q{};
    int32_t lane = 0;
    for (int32_t i = 0; i < kGridSize - 3; i += kQuickStep)
        for (int32_t j = 0; j < kGridSize - 3; j += kQuickStep, ++lane)
            if (keep(i, j)) q[lane] = cell(i, j);
    return q;
}

// Sums of products of cells, eight at a time where the processor offers it. A product of two
// cells is at most 255 x 255 and a sum of 400 of them stays far inside 32 bits, so the lanes add
// up to exactly the sum taken one product after the other.
#if defined(__SSE2__)
int32_t LaneSum(__m128i s) {
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0x4E));
    s = _mm_add_epi32(s, _mm_shuffle_epi32(s, 0xB1));
    return _mm_cvtsi128_si32(s);
}

__m128i Load(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
#endif

// The sum of the products of two patterns' quick cells; at most 25 x 255 x 255.
int32_t QuickProducts(const QuickCells& a, const QuickCells& b) {
#if defined(__SSE2__)
    static_assert(kQuickLanes == 32);
    __m128i s = _mm_madd_epi16(Load(&a[0]), Load(&b[0]));
    s = _mm_add_epi32(s, _mm_madd_epi16(Load(&a[8]), Load(&b[8])));
    s = _mm_add_epi32(s, _mm_madd_epi16(Load(&a[16]), Load(&b[16])));
    s = _mm_add_epi32(s, _mm_madd_epi16(Load(&a[24]), Load(&b[24])));
    return LaneSum(s);
#else
    int32_t s = 0;
    for (int32_t k = 0; k < kQuickLanes; ++k)
        s += static_cast<int32_t>(a[k]) * static_cast<int32_t>(b[k]);
    return s;
#endif
}

// The sum of the products of the 400 cells of the unknown (as 16-bit numbers) and a pattern.
int32_t FullProducts(const int16_t* u, const uint8_t* r) {
#if defined(__SSE2__)
    static_assert(kCellCount % 16 == 0);
    const __m128i zero = _mm_setzero_si128();
    __m128i s = zero;
    for (int32_t k = 0; k < kCellCount; k += 16) {
        const __m128i b = Load(r + k);
        s = _mm_add_epi32(s, _mm_madd_epi16(Load(u + k), _mm_unpacklo_epi8(b, zero)));
        s = _mm_add_epi32(s, _mm_madd_epi16(Load(u + k + 8), _mm_unpackhi_epi8(b, zero)));
    }
    return LaneSum(s);
#else
    int32_t s = 0;
    for (int32_t k = 0; k < kCellCount; ++k) s += static_cast<int32_t>(u[k]) * r[k];
    return s;
#endif
}

// Whether the quick score trunc(255 s / sqrt(a b)), at most 255 and 0 when a or b is not above 0,
// beats `best`, for 0 <= best < 255. It is decided in whole numbers, 255 s against (best + 1)
// sqrt(a b) squared: where those two squares differ they differ by at least 1 in some 2.8e14,
// far more than the rounding of the square root and the division, so the answer is the one the
// division gives. The two sides are split into what the search keeps for each unknown and each
// pattern: `QuickBar` of the unknown and the best so far, `QuickMean` of a pattern. Every value
// is a whole number below 2^53, so each product of doubles below is exact. A best below 0 is
// beaten by every quick score (a bar of minus infinity), an a or b not above 0 beats no best of
// 0 or more (infinity).
double QuickMean(int32_t b) {
    return b > 0 ? double(b) : std::numeric_limits<double>::infinity();
}

double QuickBar(int32_t a, int32_t best) {
    if (best < 0) return -std::numeric_limits<double>::infinity();
    if (a <= 0) return std::numeric_limits<double>::infinity();
    const double k = double(best) + 1;
    return k * k * double(a);
}

bool QuickBeats(int32_t s, double bar, double mean) {
    const double x = double(s) * kMaxScore;
    return x * x >= bar * mean;
}

// A test that most patterns fail, decided before the division: the quick score can beat the bar
// only when the sum of products p itself, not yet divided by 25, has (255 p / 25)^2, p^2 times
// 104.04, at least bar x mean. The loose bar is the bar times 0.0096, a little less than 1 /
// 104.04 (by a share far above the rounding of any product here), so that a pattern it passes
// over is one the exact test would pass over too.
double LooseBar(double bar) {
    constexpr double kBelowSquaredShare = 0.0096;
    return bar * kBelowSquaredShare;
}

bool CannotBeat(int32_t products, double looseBar, double mean) {
    const double p = double(products);
    return p * p < looseBar * mean;
}

// The unknown as a stored pattern meets it: cell (i, j) holds the unknown's cell that meets stored
// cell (i, j), through an orientation map or directly, and 0 where the map points outside the grid
// (a cell left out adds nothing to a sum of products). Made once per character and map, so that
// the comparison with each stored pattern reads plain cells.
struct SeenUnknown {
    std::array<int16_t, kCellCount> cells{};  // the first index slowest
    QuickCells quick{};
    int32_t quickMean = 0;  // over the quick cells inside: the sum of the squares / 25
    int32_t sumsqrs = 0;

    SeenUnknown(const icrGlyph& u, const icrOrientMap* map) : sumsqrs(u.sumsqrs) {
        for (int32_t i = 0; i < kGridSize; ++i)
            for (int32_t j = 0; j < kGridSize; ++j) {
                if (map && map->cells[i][j][0] < 0) continue;
                cells[i * kGridSize + j] =
                    map ? u.cells[map->cells[i][j][0]][map->cells[i][j][1]] : u.cells[i][j];
            }
        quick = QuickCellsOf([&](int32_t i, int32_t j) { return cells[i * kGridSize + j]; },
                             [](int32_t, int32_t) { return true; });
        quickMean = QuickProducts(quick, quick) / kQuickCells;
    }
};

// The stored patterns in the order of the search (file, pattern, orientation map), one entry for
// each map a pattern is compared under, with what the quick score needs of it: its quick cells
// and the mean square of those the map keeps. Made for the characters of a conversion; a
// character trained joins it in its place, and it is made anew when anything else has changed.
struct SearchIndex {
    struct Entry {
        icrGlyph* glyph = nullptr;
        int32_t quick = 0;     // the pattern's quick cells, in `quick`
        int32_t map = 0;       // the orientation map, in the classifier state's order
        int32_t seen = 0;      // how the unknown is seen: 0 directly, 1 + m through map m
        double quickMean = 0;  // `QuickMean` of the sum of the squares of the quick cells kept / 25
    };
    std::vector<QuickCells> quick;
    std::vector<Entry> entries;
    std::vector<size_t> fileStarts;  // the first entry of each file, in the file list's order
    uint64_t changes = Classifiers().changes;

    SearchIndex() {
        for (auto& file : Classifiers().icrFileList) {
            fileStarts.push_back(entries.size());
            for (auto& stored : file->glyphs) AddEntries(*stored, entries);
        }
    }

    // Takes in the pattern just trained, the first of the file in training, when nothing else
    // has changed since the index was made; otherwise the index stays out of date and is made anew
    // before the next search.
    void TakeTrained(uint64_t changesBefore) {
        if (changes != changesBefore || Classifiers().changes != changesBefore + 1) return;
        const auto& files = Classifiers().icrFileList;
        for (size_t f = 0; f < files.size(); ++f) {
            if (!files[f]->training) continue;
            std::vector<Entry> added;
            AddEntries(*files[f]->glyphs.front(), added);
            entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(fileStarts[f]),
                           added.begin(), added.end());
            for (size_t later = f + 1; later < fileStarts.size(); ++later)
                fileStarts[later] += added.size();
            changes = Classifiers().changes;
            return;
        }
    }

private:
    void AddEntries(icrGlyph& r, std::vector<Entry>& to) {
        const auto& maps = Classifiers().maps;
        const int32_t q = static_cast<int32_t>(quick.size());
        const auto cell = [&](int32_t i, int32_t j) { return r.cells[i][j]; };
        quick.push_back(QuickCellsOf(cell, [](int32_t, int32_t) { return true; }));
        for (size_t m = 0; m < maps.size(); ++m) {
            if (r.orient != 0 && r.orient != maps[m].angle) continue;
            const icrOrientMap& map = maps[m];
            const auto kept = QuickCellsOf(cell, [&](int32_t i, int32_t j) {
                return r.orient != 0 || map.cells[i][j][0] >= 0;
            });
            to.push_back({&r, q, static_cast<int32_t>(m),
                          r.orient != 0 ? 0 : 1 + static_cast<int32_t>(m),
                          QuickMean(QuickProducts(kept, kept) / kQuickCells)});
        }
    }
};

// The cells of a pattern lie in one run of 400 bytes, the first index slowest.
static_assert(sizeof(icrGlyph::cells) == kCellCount);

int32_t FullScore(const SeenUnknown& u, const icrGlyph& r) {
    const int32_t s = FullProducts(u.cells.data(), r.cells[0].data()) / kCellCount;
    if (u.sumsqrs <= 0 || r.sumsqrs <= 0) return 0;
    return ClampScore(double(s) * 255 / std::sqrt(double(u.sumsqrs) * double(r.sumsqrs)));
}

std::array<int32_t, kLabelLength> LabelOf(const char* text) {
    std::array<int32_t, kLabelLength> label{};
    for (int32_t i = 0; i < kLabelLength && text[i]; ++i) label[i] = static_cast<uint8_t>(text[i]);
    return label;
}

void LabelText(const std::array<int32_t, kLabelLength>& label, char* out) {
    for (int32_t i = 0; i < kLabelLength; ++i) out[i] = static_cast<char>(label[i] & 0xff);
    out[kLabelLength] = '\0';
}

bool LabelInList(const char* label, char* const* list, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        if (!list[i] || !list[i][0]) return false;
        if (std::strncmp(label, list[i], kLabelLength) == 0) return true;
    }
    return false;
}

int32_t HeightFor(int32_t orientation, const CharExtent& e, int32_t size) {
    int32_t h = size;
    if (orientation == 0 || orientation == 180) h = e.ymax - e.ymin;
    if (orientation == 90 || orientation == 270) h = e.xmax - e.xmin;
    return std::max(h, 1);
}

// Asks about one character; false when the user cancelled.
bool AskCharacter(const charNode& node, const CharExtent& e, const ConvertRequest& request,
                  const icrGlyph& glyph, charResult& result, bool* train) {
    SetVerifyDisplay(node.points, glyph.gsize, e.xmin + (e.xmax - e.xmin) / 2,
                     e.ymin + (e.ymax - e.ymin) / 2);
    char label[kLabelLength + 1];
    LabelText(result.label, label);
    double size = result.height;
    double orientation = result.orientation;
    int32_t trainFlag = 0;
    const int32_t mode = AnyClassifierTraining() ? kVerifyMayTrain : kVerifyReview;
    const int32_t answer =
        request.verify(mode, label, kLabelLength, &size, &orientation, result.confidence,
                       ShowVerifyRegion, EmitOutlineRuns, &trainFlag);
    ClearVerifyDisplay();
    if (answer == 0) return false;
    label[kLabelLength] = '\0';
    if (answer < 0) {
        label[0] = '\0';
        size = 0;
    }
    result.label = LabelOf(label);
    const int32_t newOrientation = static_cast<int32_t>(std::trunc(orientation));
    if (newOrientation == result.orientation) {
        if (size != result.height) result.size = result.height = static_cast<int32_t>(size);
    } else {
        result.orientation = newOrientation;
        if (size != result.height)
            result.size = result.height = static_cast<int32_t>(size);
        else
            result.height = HeightFor(newOrientation, e, result.size);
        result.height = std::max(result.height, 1);
    }
    *train = trainFlag == 1;
    return true;
}

}  // namespace

CharExtent CharacterExtent(const charNode& node) {
    CharExtent e;
    for (const PixelPoint& p : node.points) {
        if (p.x < e.xmin) e.xmin = static_cast<int32_t>(p.x);
        if (p.x > e.xmax) e.xmax = static_cast<int32_t>(p.x);
        if (p.y < e.ymin) e.ymin = static_cast<int32_t>(p.y);
        if (p.y > e.ymax) e.ymax = static_cast<int32_t>(p.y);
    }
    return e;
}

int32_t NormalizeCharacter(const charNode& node, const char* label, int32_t orient, int32_t size,
                           int32_t radius, int32_t minSize, int32_t maxSize, icrGlyph* glyph) {
    const CharExtent e = CharacterExtent(node);
    const int32_t cx = e.xmin + (e.xmax - e.xmin) / 2;
    const int32_t cy = e.ymin + (e.ymax - e.ymin) / 2;
    int32_t d = std::max(e.xmax - e.xmin, e.ymax - e.ymin);
    if (d < minSize || d > maxSize) return kOutsideLimits;
    d = std::max(d, 1);
    *glyph = icrGlyph{};
    glyph->gsize = static_cast<int16_t>(std::min<int32_t>(d, INT16_MAX));
    SetGlyphLabel(*glyph, label);
    glyph->orient = static_cast<int16_t>(orient);
    glyph->size = static_cast<int16_t>(size);
    const int32_t pen = kNormalSpan / d;
    const int32_t half = pen / 2;
    for (const PixelPoint& p : node.points) {
        const int32_t c = static_cast<int32_t>((p.x - cx) * kNormalSpan / d) + kGridCentre;
        const int32_t r = static_cast<int32_t>((p.y - cy) * kNormalSpan / d) + kGridCentre;
        for (int32_t k = 0; k <= pen; ++k)
            for (int32_t l = 0; l <= pen; ++l) {
                const int32_t a = c + k - half;
                const int32_t b = r + l - half;
                if (a >= 0 && b >= 0 && a < kGridSize && b < kGridSize)
                    glyph->cells[a][b] = kBlackCell;
            }
    }
    ComputeSumSquares(*glyph);
    SpreadGlyph(*glyph, radius);
    return kNormalized;
}

namespace {

Classification Classify(const SearchIndex& index, const icrGlyph& u) {
    Classification best;
    best.size = u.gsize;
    int32_t bestScore = kNoScore;
    const auto& maps = Classifiers().maps;
    std::vector<SeenUnknown> seen;
    seen.reserve(maps.size() + 1);
    seen.emplace_back(u, nullptr);
    for (const icrOrientMap& map : maps) seen.emplace_back(u, &map);
    // The quick bar of each way of seeing the unknown, for the best score so far.
    std::vector<double> bars(seen.size()), looseBars(seen.size());
    const auto setBars = [&] {
        for (size_t k = 0; k < seen.size(); ++k) {
            bars[k] = QuickBar(seen[k].quickMean, bestScore);
            looseBars[k] = LooseBar(bars[k]);
        }
    };
    setBars();
    for (const SearchIndex::Entry& e : index.entries) {
        const SeenUnknown& unknown = seen[e.seen];
        const int32_t products = QuickProducts(unknown.quick, index.quick[e.quick]);
        if (CannotBeat(products, looseBars[e.seen], e.quickMean)) continue;
        if (!QuickBeats(products / kQuickCells, bars[e.seen], e.quickMean)) continue;
        icrGlyph& r = *e.glyph;
        const int32_t score = FullScore(unknown, r);
        if (score <= bestScore) continue;
        const int32_t angle = maps[e.map].angle;
        int32_t orientation = angle;
        if (r.orient != angle) orientation += r.orient;
        if (orientation < 0) orientation += kFullCircle;
        if (orientation > kFullCircle) orientation -= kFullCircle;
        if (r.gsize <= 0 && r.size <= 0) continue;
        if (r.gsize <= 0) r.gsize = r.size;
        if (r.size <= 0) r.size = r.gsize;
        bestScore = score;
        best.orientation = orientation;
        best.size = std::max(u.gsize * r.size / r.gsize, 1);
        char text[kLabelLength + 1] = {};
        std::memcpy(text, r.id, kLabelLength);
        best.label = LabelOf(text);
        // No score is above 255: nothing later can beat it, nor is a later pattern changed.
        if (bestScore >= kMaxScore) break;
        setBars();
    }
    best.confidence = bestScore == kNoScore ? 0 : std::max(bestScore * 100 / kMaxScore, 0);
    return best;
}

}  // namespace

Classification ClassifyCharacter(const icrGlyph& u) {
    return Classify(SearchIndex(), u);
}

int32_t RecognizeCharacters(const std::vector<charNode>& nodes, const ConvertRequest& request,
                            std::vector<charResult>* results) {
    try {
        results->assign(nodes.size(), charResult{});
        // The index follows the patterns: a character trained joins it, any other change of the
        // classifiers (through a question's callback) has it made anew.
        std::optional<SearchIndex> index;
        // What the search gave for each glyph met so far, by its cells and size, while the
        // patterns stay as they were: the search reads nothing else of the glyph, and the one
        // change it makes to a pattern (a missing size filled in) gives the same answer when the
        // search is repeated. A page holds many characters alike to the last cell.
        std::unordered_map<std::string, Classification> known;
        uint64_t knownFor = 0;
        for (size_t n = 0; n < nodes.size(); ++n) {
            const charNode& node = nodes[n];
            charResult& result = (*results)[n];
            auto glyph = std::make_unique<icrGlyph>();
            if (NormalizeCharacter(node, "?", 0, 0, kSpreadRadius, request.minCharSize,
                                   request.maxCharSize, glyph.get()) != kNormalized)
                continue;
            if (!index || index->changes != Classifiers().changes) index.emplace();
            if (known.empty() || knownFor != index->changes) {
                known.clear();
                knownFor = index->changes;
            }
            std::string key(reinterpret_cast<const char*>(glyph->cells[0].data()), kCellCount);
            key.append(reinterpret_cast<const char*>(&glyph->gsize), sizeof glyph->gsize);
            auto found = known.find(key);
            if (found == known.end())
                found = known.emplace(std::move(key), Classify(*index, *glyph)).first;
            const Classification c = found->second;
            result.label = c.label;
            result.confidence = c.confidence;
            result.orientation = c.orientation;
            result.size = c.size;
            const CharExtent e = CharacterExtent(node);
            result.height = HeightFor(c.orientation, e, c.size);
            bool ask = false;
            if (!request.verify || request.wordFlag) {
                if (result.label[0] == 0) result.label = LabelOf("?");
            } else {
                char label[kLabelLength + 1];
                LabelText(result.label, label);
                ask = result.confidence <= request.recognitionThreshold ||
                      (request.ambiguous &&
                       LabelInList(label, request.ambiguous, request.numAmbiguous));
            }
            bool train = false;
            if (ask) {
                if (!AskCharacter(node, e, request, *glyph, result, &train)) return 0;
            }
            if (train) {
                char label[kLabelLength + 1];
                LabelText(result.label, label);
                const uint64_t changesBefore = Classifiers().changes;
                AddTrainingGlyph(std::move(glyph), label, result.size, result.orientation);
                if (index) index->TakeTrained(changesBefore);
            }
        }
        return 1;
    } catch (const std::bad_alloc&) {
        kestrix::FailTool(kestrix::tool_error::kFailed,
                          "ERROR: Out of memory in Character Recognition");
        ClearVerifyDisplay();
        return 0;
    }
}

namespace {

const icrGlyph* gGlyphUnderReview = nullptr;

bool OrientationInList(int16_t orient, const int16_t* list, int32_t count) {
    return std::find(list, list + count, orient) != list + count;
}

bool TrainClassifier(icrFile& file, int32_t numOrients, const int16_t* orientations,
                     int32_t numChars, char* const* chars, CharVerifyFn verify) {
    if (!verify) return false;
    for (auto it = file.glyphs.begin(); it != file.glyphs.end();) {
        icrGlyph& g = **it;
        char label[kLabelLength + 1] = {};
        std::memcpy(label, g.id, kLabelLength);
        if ((numOrients > 0 && orientations &&
             !OrientationInList(g.orient, orientations, numOrients)) ||
            (numChars > 0 && chars && chars[0] && !LabelInList(label, chars, numChars))) {
            ++it;
            continue;
        }
        gGlyphUnderReview = &g;
        double size = g.size;
        double orientation = g.orient;
        int32_t trainFlag = 0;
        const int32_t answer = verify(kVerifyReview, label, kLabelLength, &size, &orientation, 100,
                                      NoRegionDisplay, EmitGlyphCells, &trainFlag);
        gGlyphUnderReview = nullptr;
        if (answer == 0) return false;
        ++Classifiers().changes;
        if (answer < 0) {
            it = file.glyphs.erase(it);
            continue;
        }
        label[kLabelLength] = '\0';
        SetGlyphLabel(g, label);
        g.size = static_cast<int16_t>(std::trunc(size));
        g.orient = static_cast<int16_t>(std::trunc(orientation));
        ++it;
    }
    return true;
}

}  // namespace

void reditOpTrainText(int32_t numOrients, const int16_t* orientations, int32_t numChars,
                      char* const* chars, CharVerifyFn verify) {
    for (auto& file : Classifiers().icrFileList)
        if (file->training && !file->glyphs.empty())
            TrainClassifier(*file, numOrients, orientations, numChars, chars, verify);
    gGlyphUnderReview = nullptr;
}

int32_t EmitGlyphCells(int32_t width, int32_t height, rastRunSinkFn run) {
    const icrGlyph* g = gGlyphUnderReview;
    if (!g || !run) return 1;
    const int32_t c = std::min(static_cast<int32_t>(std::min(width, height) / 20.5), 5);
    for (int32_t i = 0; i < kGridSize; ++i)
        for (int32_t j = 0; j < kGridSize; ++j) {
            if (g->cells[i][j] != kBlackCell) continue;
            const int32_t x0 = width / 2 + c * (i - kGridCentre);
            const int32_t y0 = height / 2 + c * (j - kGridCentre);
            for (int32_t y = y0; y < y0 + c; ++y) run(x0, x0 + c, y);
        }
    return 1;
}

int32_t NoRegionDisplay(int32_t, int32_t, rastRunSinkFn) {
    return 1;
}

}  // namespace zun::recognition
