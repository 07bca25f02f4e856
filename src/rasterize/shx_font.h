// The vector fonts of drawings: SHX files of the three kinds (shapes files and plain fonts,
// double-byte bigfonts read on demand, and unifonts indexed by code point), read into `ShxFont`
// records kept in a cache of six, and the definition bytes of one shape handed out by number
// or by name. The shape interpreter that draws those bytes lives in shx_shape.h.
//
// Every number in a font file is little-endian. Everything the file claims (counts, lengths,
// offsets, name terminators) is checked against what was really read, so a truncated or
// corrupt file fails with a message instead of reading past its data.
//
// The reader makes no host calls: finding a file on the support path and printing a message go
// through the hooks of `ShxFontHost`, which the rasteriser sets to the host's services and a test
// sets to its own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Font kinds.
inline constexpr int16_t kShxShapes = 0;
inline constexpr int16_t kShxBigfont = 1;
inline constexpr int16_t kShxUnifont = 2;

// Versions of shapes files and bigfonts.
inline constexpr int16_t kShxVersionUnknown = 0;
inline constexpr int16_t kShxVersion10 = 10;
inline constexpr int16_t kShxVersion11 = 11;

// Metrics flags of ShxLoadFont and ShxReadFont.
inline constexpr int32_t kShxReadMetrics = 0;
inline constexpr int32_t kShxSkipMetrics = 1;  // shape files

inline constexpr int32_t kShxCacheSlots = 6;

// The character numbers that text codes use for the three special signs.
inline constexpr int32_t kShxDegreeCode = 5000;
inline constexpr int32_t kShxPlusMinusCode = 5001;
inline constexpr int32_t kShxDiameterCode = 5002;

// Messages of the font layer (command prompt numbers).
namespace shxprompt {
inline constexpr int32_t kNotFound = 449;          // font found nowhere, or no font given
inline constexpr int32_t kCannotOpen = 450;        // file cannot be opened
inline constexpr int32_t kCannotReadHeader = 451;  // header or its values cannot be read
inline constexpr int32_t kNotAFont = 452;          // header of no known kind
inline constexpr int32_t kNoMetrics = 453;         // shape 0 missing
inline constexpr int32_t kOutOfMemory = 454;
inline constexpr int32_t kShapeNotFound = 455;  // even as shape 63
inline constexpr int32_t kSeekFailed = 456;
inline constexpr int32_t kShortDefinition = 457;  // definition shorter than its length
inline constexpr int32_t kStackOverflow = 446;    // a shape pushed a sixth point
inline constexpr int32_t kStackUnderflow = 447;   // a shape popped an empty stack
inline constexpr int32_t kDegreeNumber = 569;     // shape numbers of the signs in 1.0 fonts
inline constexpr int32_t kPlusMinusNumber = 570;
inline constexpr int32_t kDiameterNumber = 571;
}  // namespace shxprompt

struct ShxIndexEntry {
    int16_t number = 0;
    int32_t length = 0;  // bytes, name included; never negative
    int32_t offset = 0;  // bigfonts: file offset of the definition
};

// A buffer for one definition of an on-demand font.
struct ShxShapeBuffer {
    int32_t capacity = 0;
    int32_t remaining = 0;  // length of the definition less one
    std::vector<uint8_t> data;
};

struct ShxFileCloser {
    void operator()(std::FILE* file) const {
        if (file) std::fclose(file);
    }
};
using ShxFile = std::unique_ptr<std::FILE, ShxFileCloser>;

struct ShxFont {
    uint32_t stamp = 0;  // load counter at the last request
    std::string name;    // as requested, ".shx" completed: the cache key
    std::string path;
    ShxFile file;  // open while in use
    // Bigfonts: pairs (first, last) of lead-byte ranges.
    std::vector<std::pair<uint8_t, uint8_t>> escapeRanges;
    int32_t bufferSize = 0;  // bigfonts: largest definition length + 15
    std::vector<std::unique_ptr<ShxShapeBuffer>> inUse;
    std::vector<uint8_t> definitions;  // shapes fonts and unifonts; empty for bigfonts
    bool inMemory = false;
    int16_t type = kShxShapes;
    uint8_t above = 0;
    uint8_t below = 0;
    uint8_t modes = 0;
    int16_t version = kShxVersionUnknown;
    int32_t type1Companion = 0;  // 1 when a .pfb of the same base name is on the search path
    std::vector<ShxIndexEntry> index;
};

// Specification bytes of one shape: the bytes after the name's terminator up to the end of its
// definition.
struct ShxShapeBytes {
    const uint8_t* data = nullptr;
    int32_t size = 0;
    explicit operator bool() const { return data != nullptr; }
};

struct ShxFontMetrics {
    int32_t above = 0;
    int32_t below = 0;
    int32_t modes = 0;
};

// What the font layer needs of its surroundings.
struct ShxFontHost {
    // Full path of a support file, or empty when it is found nowhere.
    std::function<std::string(const std::string& name)> findFile;
    // The alternate font name (FONTALT), or empty.
    std::function<std::string()> alternateFont;
    // Prints "\n" and command prompt N formatted with the given texts.
    std::function<void(int32_t prompt, const std::string& first, const std::string& second)> report;
    // The host's report of an internal failure.
    std::function<void(const std::string& text)> fail;
    // Text of command prompt N (the special sign numbers), or empty.
    std::function<std::string(int32_t prompt)> promptText;
};

// The hooks in use; the defaults find a file only by its name as given and print nothing.
ShxFontHost& ShxHost();

ShxFont* ShxLoadFont(int32_t metricsFlag, std::string& fileName, ShxFontMetrics* metrics);
int32_t ResolveStyleFontFile(std::string& fileName, std::string& path);
ShxFont* ShxReadFont(int32_t metricsFlag, const std::string& path);
// By name when `shapeName` is not empty, else by number.
ShxShapeBytes ShxGetShape(ShxFont* font, int32_t shapeNumber, const std::string& shapeName);
// The shape itself: no special signs, no fallback to "?" and no message when it is missing.
ShxShapeBytes ShxFindShape(ShxFont* font, int32_t shapeNumber, const std::string& shapeName);
void ShxReleaseShapeBuffer(ShxFont* font);
int32_t ShxIsLeadByte(const ShxFont* font, int32_t code);
void ShxCloseFontFile(ShxFont* font);
void ShxFreeFont(ShxFont* font);
// Empties the cache and the buffer pool and resets the load counter.
void ShxResetFontCache();
void ShxReportFontError(int32_t prompt, const std::string& fileName);
void ShxReportShapeError(int32_t prompt, const std::string& fileName, const std::string& shape);
