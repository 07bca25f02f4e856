// Classifier files, glyph spreading, orientation maps and the matching tables.
//
// Spreading gives every white cell the mean weight of the black cells within the radius, the
// weight falling off as e^-(distance^2 / 5), so that two patterns that differ by a cell's shift
// still correlate well. An orientation map turns the 20 x 20 grid about its centre (9.5, 9.5):
// cell (j, k) of a stored pattern meets the cell of the unknown pattern that lies there when the
// unknown is turned by the map's angle.
#include "toolkit/recognition/classifier.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/os/file_replace.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zun::recognition {
namespace {

constexpr uint16_t kFirstWord = 16384;
constexpr uint16_t kSecondWord = 2;
constexpr uint16_t kIdentifier = 0;
constexpr uint16_t kVersion = 1;
constexpr int32_t kReservedWords = 4;
constexpr int32_t kReservedRange = 40;
constexpr int32_t kStatusNoFile = 19;
constexpr int32_t kStatusWriteFailed = 6;
constexpr int32_t kStatusNoMemory = 27;
constexpr int32_t kStatusFailed = 24;
constexpr double kPi = 3.141592654;

uint16_t BigEndian16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

void PutBigEndian16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v & 0xff));
}

uint16_t NextReservedWord(ClassifierState& state) {
    state.randomState = state.randomState * 1103515245u + 12345u;
    return static_cast<uint16_t>((state.randomState >> 16) % kReservedRange);
}

}  // namespace

std::string GlyphLabel(const icrGlyph& glyph) {
    return std::string(glyph.id, strnlen(glyph.id, kLabelLength));
}

void SetGlyphLabel(icrGlyph& glyph, const char* label) {
    std::memset(glyph.id, 0, sizeof glyph.id);
    if (label) std::memcpy(glyph.id, label, strnlen(label, kLabelLength));
}

// The cells lie in one run of 400 bytes; their squares are summed sixteen at a time where the
// processor offers it (a sum of 400 squares of bytes stays far inside 32 bits, so the lanes add
// up to the same sum).
void ComputeSumSquares(icrGlyph& glyph) {
    static_assert(sizeof(glyph.cells) == kCellCount && kCellCount % 16 == 0);
    const uint8_t* cells = glyph.cells[0].data();
    int32_t sum = 0;  // at most 400 x 255 x 255
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i lanes = zero;
    for (int32_t k = 0; k < kCellCount; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + k));
        const __m128i low = _mm_unpacklo_epi8(v, zero), high = _mm_unpackhi_epi8(v, zero);
        lanes = _mm_add_epi32(lanes, _mm_madd_epi16(low, low));
        lanes = _mm_add_epi32(lanes, _mm_madd_epi16(high, high));
    }
    lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, 0x4E));
    lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, 0xB1));
    sum = _mm_cvtsi128_si32(lanes);
#else
    for (int32_t k = 0; k < kCellCount; ++k) sum += static_cast<int32_t>(cells[k]) * cells[k];
#endif
    glyph.sumsqrs = sum / kCellCount;
}

std::vector<std::vector<int32_t>> BuildWeightTable(int32_t n, int32_t divisor) {
    std::vector<std::vector<int32_t>> w(n + 1, std::vector<int32_t>(n + 1));
    for (int32_t j = 0; j <= n; ++j)
        for (int32_t k = 0; k <= n; ++k) {
            const float q = static_cast<float>(j * j + k * k) / static_cast<float>(divisor);
            w[j][k] = static_cast<int32_t>(255.0 / std::exp(static_cast<double>(q)));
        }
    return w;
}

const std::vector<std::vector<int32_t>>& icrWeightTable() {
    static const auto table = BuildWeightTable(kSpreadRadius, 5);
    return table;
}

std::vector<int32_t> BuildProductTable() {
    std::vector<int32_t> p(256 * 256);
    for (int32_t j = 0; j < 256; ++j)
        for (int32_t k = 0; k < 256; ++k) p[j * 256 + k] = j * k;
    return p;
}

const std::vector<int32_t>& icrProductTable() {
    static const auto table = BuildProductTable();
    return table;
}

icrOrientMap BuildOrientationMap(int16_t angle) {
    icrOrientMap map;
    map.angle = angle;
    const float theta = static_cast<float>(angle / 180.0 * kPi);
    const float s = static_cast<float>(std::sin(static_cast<double>(theta)));
    const float c = static_cast<float>(std::cos(static_cast<double>(theta)));
    for (int32_t j = 0; j < kGridSize; ++j)
        for (int32_t k = 0; k < kGridSize; ++k) {
            const double row = (j - 9.5) * c + (k - 9.5) * s + 10;
            const double column = (k - 9.5) * c - (j - 9.5) * s + 10;
            int32_t r = static_cast<int32_t>(row);
            const int32_t col = static_cast<int32_t>(column);
            if (r > 19 || col > 19 || col < 0) r = -1;
            map.cells[j][k] = {static_cast<int8_t>(r), static_cast<int8_t>(col)};
        }
    return map;
}

namespace {

constexpr int32_t kWindowCells = 2 * kSpreadRadius + 1;

// The weights of the black cells of one row about a white cell: for a row d rows away and the
// 11 cells of that row centred on the white cell's column as bits (bit t is the column t - 5
// away), the sum of the weights of the cells whose bit is set.
// Beside them, the number of bits set in each window.
struct WindowWeights {
    std::array<std::array<uint16_t, 1 << kWindowCells>, kSpreadRadius + 1> sums{};
    std::array<uint8_t, 1 << kWindowCells> counts{};
};

const WindowWeights& RowWindowWeights() {
    static const WindowWeights table = [] {
        const auto& w = icrWeightTable();
        WindowWeights t;
        for (uint32_t bits = 0; bits < t.counts.size(); ++bits)
            for (int32_t b = 0; b < kWindowCells; ++b) {
                if (!(bits & (1u << b))) continue;
                ++t.counts[bits];
                for (int32_t d = 0; d <= kSpreadRadius; ++d)
                    t.sums[d][bits] += w[d][std::abs(b - kSpreadRadius)];
            }
        return t;
    }();
    return table;
}

}  // namespace

void SpreadGlyph(icrGlyph& glyph, int32_t radius) {
    const auto& weights = RowWindowWeights();
    const int32_t r = std::min(radius, kSpreadRadius);
    // Each row's black cells as bits, shifted so that the window of a column k is the 11 bits
    // from bit k; the bits of columns outside the grid are 0. A radius below 5 keeps only the
    // middle bits of each window.
    std::array<uint32_t, kGridSize> black{};
    for (int32_t j = 0; j < kGridSize; ++j)
        for (int32_t k = 0; k < kGridSize; ++k)
            if (glyph.cells[j][k] == kBlackCell) black[j] |= 1u << (k + kSpreadRadius);
    const uint32_t window = r < 0 ? 0 : ((1u << (2 * r + 1)) - 1) << (kSpreadRadius - r);
    for (int32_t j = 0; j < kGridSize; ++j)
        for (int32_t k = 0; k < kGridSize; ++k) {
            uint8_t& cell = glyph.cells[j][k];
            if (cell != 0) {
                cell = kBlackCell;
                continue;
            }
            int32_t sum = 0, count = 0;
            for (int32_t a = std::max(j - r, 0); a <= std::min(j + r, kGridSize - 1); ++a) {
                const uint32_t bits = (black[a] >> k) & window;
                sum += weights.sums[std::abs(a - j)][bits];
                count += weights.counts[bits];
            }
            cell = count > 0 ? static_cast<uint8_t>(sum / count) : 0;
        }
    ComputeSumSquares(glyph);
}

int32_t ReadICRFile(const char* fileName, icrFile* file, int32_t* count) {
    if (count) *count = 0;
    if (!file) return read_result::kNoMemory;
    std::string bytes;
    if (!fileName || os::ReadFileContents(fileName, bytes)) return read_result::kCannotOpen;
    if (bytes.empty()) return read_result::kRead;
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() < static_cast<size_t>(kClassifierHeaderBytes)) {
        return read_result::kNotAClassifier;
    }
    if (BigEndian16(data) != kFirstWord || BigEndian16(data + 2) != kSecondWord ||
        BigEndian16(data + 4) != kIdentifier || BigEndian16(data + 8) != kGridSize ||
        BigEndian16(data + 10) != kGridSize)
        return read_result::kNotAClassifier;
    int32_t read = 0;
    for (size_t at = kClassifierHeaderBytes; at < bytes.size(); at += kGlyphRecordBytes) {
        if (bytes.size() - at < static_cast<size_t>(kGlyphRecordBytes))
            return read_result::kShortRecord;
        auto glyph = std::unique_ptr<icrGlyph>(new (std::nothrow) icrGlyph);
        if (!glyph) return read_result::kNoMemory;
        const uint8_t* p = data + at;
        std::memcpy(glyph->id, p, kLabelLength);
        glyph->orient = static_cast<int16_t>(BigEndian16(p + 8));
        glyph->size = static_cast<int16_t>(BigEndian16(p + 10));
        glyph->gorient = static_cast<int16_t>(BigEndian16(p + 12));
        glyph->gsize = static_cast<int16_t>(BigEndian16(p + 14));
        for (int32_t j = 0; j < kGridSize; ++j)
            std::memcpy(glyph->cells[j].data(), p + 16 + j * kGridSize, kGridSize);
        ComputeSumSquares(*glyph);
        PushICRGlyph(*file, std::move(glyph));
        ++read;
    }
    if (count) *count = read;
    return read_result::kRead;
}

int32_t WriteICRFile(const char* fileName, int32_t* count,
                     const std::deque<std::unique_ptr<icrGlyph>>& glyphs) {
    if (count) *count = 0;
    std::error_code error;
    if (!fileName || !*fileName || !std::filesystem::is_regular_file(fileName, error))
        return kStatusNoFile;
    os::ReplacementFile out;
    if (out.Open(fileName)) return kStatusNoFile;
    std::string bytes;
    bytes.reserve(kClassifierHeaderBytes + glyphs.size() * kGlyphRecordBytes);
    for (uint16_t v :
         {kFirstWord, kSecondWord, kIdentifier, kVersion, uint16_t(kGridSize), uint16_t(kGridSize)})
        PutBigEndian16(bytes, v);
    for (int32_t i = 0; i < kReservedWords; ++i)
        PutBigEndian16(bytes, NextReservedWord(Classifiers()));
    for (const auto& glyph : glyphs) {
        bytes.append(glyph->id, kLabelLength);
        for (int16_t v : {glyph->orient, glyph->size, glyph->gorient, glyph->gsize})
            PutBigEndian16(bytes, static_cast<uint16_t>(v));
        for (const auto& row : glyph->cells)
            bytes.append(reinterpret_cast<const char*>(row.data()), row.size());
    }
    if (!out.Write(std::string_view(bytes)) || out.Commit()) return kStatusWriteFailed;
    if (count) *count = static_cast<int32_t>(glyphs.size());
    return 0;
}

ClassifierState& Classifiers() {
    static ClassifierState state;
    return state;
}

void SetOrientationList(const int16_t* orientations, int32_t count) {
    std::vector<int16_t>& list = Classifiers().icrOrientList;
    list.clear();
    if (count > 0 && orientations) list.assign(orientations, orientations + count);
}

void BuildOrientationMaps() {
    ClassifierState& state = Classifiers();
    ++state.changes;
    state.maps.clear();
    for (int16_t angle : state.icrOrientList) state.maps.push_back(BuildOrientationMap(angle));
}

void PushICRGlyph(icrFile& file, std::unique_ptr<icrGlyph> glyph) {
    file.glyphs.push_front(std::move(glyph));
    ++Classifiers().changes;
}

bool AnyClassifierTraining() {
    for (const auto& file : Classifiers().icrFileList)
        if (file->training) return true;
    return false;
}

std::unique_ptr<icrGlyph> AddTrainingGlyph(std::unique_ptr<icrGlyph> glyph, const char* label,
                                           int32_t size, int32_t orientation) {
    glyph->orient = static_cast<int16_t>(orientation);
    glyph->size = static_cast<int16_t>(size);
    SetGlyphLabel(*glyph, label);
    for (auto& file : Classifiers().icrFileList)
        if (file->training) {
            PushICRGlyph(*file, std::move(glyph));
            return nullptr;
        }
    return glyph;
}

namespace {

icrFile* FindClassifier(int32_t fileID) {
    for (auto& file : Classifiers().icrFileList)
        if (file->fileID == fileID) return file.get();
    return nullptr;
}

int32_t AssignICRFileID() {
    ClassifierState& state = Classifiers();
    if (state.icrFileList.empty()) {
        state.highestFileID = 1;
        return 1;
    }
    for (int32_t i = 1; i <= state.highestFileID; ++i)
        if (!FindClassifier(i)) return i;
    return ++state.highestFileID;
}

}  // namespace

int32_t reditOpTextICROpen(const char* fileName, int32_t* fileID, int32_t* numOfChars,
                           int32_t* failReason) {
    *fileID = 0;
    *numOfChars = 0;
    *failReason = 0;
    if (!fileName || !*fileName) {
        *failReason = read_result::kCannotOpen;
        return kStatusNoFile;
    }
    auto file = std::unique_ptr<icrFile>(new (std::nothrow) icrFile);
    if (!file) return kStatusNoMemory;
    int32_t count = 0;
    int32_t result = read_result::kNoMemory;
    try {
        result = ReadICRFile(fileName, file.get(), &count);
    } catch (const std::bad_alloc&) {
        result = read_result::kNoMemory;
    }
    if (result < 0) return kStatusNoMemory;
    if (result != 0) {
        *failReason = result;
        return kStatusNoFile;
    }
    file->fileID = AssignICRFileID();
    *fileID = file->fileID;
    *numOfChars = count;
    Classifiers().icrFileList.push_front(std::move(file));
    ++Classifiers().changes;
    return 0;
}

void reditOpTextICRTrain(int32_t fileID, int32_t trainOn) {
    for (auto& file : Classifiers().icrFileList) {
        if (file->fileID == fileID)
            file->training = trainOn == 1;
        else if (trainOn == 1)
            file->training = false;
    }
}

int32_t reditOpTextICRSave(const char* fileName, int32_t fileID, int32_t* numOfChars) {
    *numOfChars = 0;
    const icrFile* file = FindClassifier(fileID);
    if (!file || file->glyphs.empty()) return 0;
    try {
        return WriteICRFile(fileName, numOfChars, file->glyphs);
    } catch (const std::bad_alloc&) {
        return kStatusWriteFailed;
    }
}

int32_t reditOpTextICRClose(int32_t* fileID) {
    auto& files = Classifiers().icrFileList;
    for (auto it = files.begin(); it != files.end(); ++it)
        if ((*it)->fileID == *fileID) {
            files.erase(it);
            ++Classifiers().changes;
            *fileID = -1;
            return 0;
        }
    return kStatusFailed;
}

int32_t reditOpTextICRInit(const int16_t* orientations, int32_t count) {
    ClassifierState& state = Classifiers();
    ++state.changes;
    state.icrOrientList.clear();
    state.maps.clear();
    if (count > 0 && !orientations) return kStatusFailed;
    try {
        icrWeightTable();
        icrProductTable();
        SetOrientationList(orientations, count);
        BuildOrientationMaps();
    } catch (const std::bad_alloc&) {
        state.icrOrientList.clear();
        state.maps.clear();
        return kStatusFailed;
    }
    return 0;
}

}  // namespace zun::recognition
