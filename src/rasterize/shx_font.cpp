// Reading SHX font files into the font cache, and handing out shape definitions.
//
// Shapes files and unifonts are read whole into memory; the offset of each definition in that
// block is kept in its index entry. Bigfonts keep only their index, and each definition is read
// into a pooled buffer when it is asked for. A definition is the shape's zero-terminated name
// followed by its specification bytes; a definition whose name has no terminator inside its
// length is treated as missing.
#include "rasterize/shx_font.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

constexpr int32_t kHeaderLength = 24;
constexpr uint8_t kLineFeed = 10;
constexpr int32_t kBigfontBlockEntries = 256;
constexpr int32_t kBigfontEntryBytes = 8;
constexpr int32_t kBufferSlack = 15;
constexpr int32_t kFallbackShape = 63;  // "?"

constexpr const char* kShapesHeader = "AutoCAD-86 shapes";
constexpr const char* kUnifontHeader = "AutoCAD-86 unifont";
constexpr const char* kBigfontHeader = "AutoCAD-86 bigfont";

struct ShxFontState {
    std::array<std::unique_ptr<ShxFont>, kShxCacheSlots> slots;
    uint32_t loadCounter = 0;
    std::vector<std::unique_ptr<ShxShapeBuffer>> pool;
    // Shape numbers of degree, plus-minus and diameter in version 1.0 fonts.
    int32_t degreeNumber = 127;
    int32_t plusMinusNumber = 128;
    int32_t diameterNumber = 129;
    ShxFontHost host;
};

ShxFontState& State() {
    static ShxFontState state;
    return state;
}

int32_t Short(const uint8_t* bytes) {
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

int32_t Int(const uint8_t* bytes) {
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | (uint32_t{bytes[1]} << 8) |
                                (uint32_t{bytes[2]} << 16) | (uint32_t{bytes[3]} << 24));
}

bool ReadExactly(std::FILE* file, void* data, size_t size) {
    return size == 0 || std::fread(data, 1, size, file) == size;
}

bool HasExtension(const std::string& name) {
    return name.find('.') != std::string::npos;
}

void CompleteName(std::string& name) {
    if (!HasExtension(name)) name += ".shx";
}

ShxFile ShxOpenFontFile(const std::string& path) {
    return ShxFile(std::fopen(path.c_str(), "rb"));
}

int16_t ParseVersion(const char* header, int32_t at) {
    const std::string version(header + at, 3);
    if (version == "1.0") return kShxVersion10;
    if (version == "1.1") return kShxVersion11;
    if (State().host.fail) State().host.fail("\nFont file version not recognized.\n");
    return kShxVersionUnknown;
}

// Length of the name at the start of a definition, terminator included, or -1 when the name
// runs past the definition.
int32_t NameLength(const uint8_t* definition, int32_t length) {
    if (length <= 0) return -1;  // an empty definition has no name (and may have no bytes)
    const void* zero = std::memchr(definition, 0, static_cast<size_t>(length));
    if (!zero) return -1;
    return static_cast<int32_t>(static_cast<const uint8_t*>(zero) - definition) + 1;
}

ShxShapeBytes SpecificationOf(const uint8_t* definition, int32_t length) {
    const int32_t name = NameLength(definition, length);
    if (name < 0) return {};
    return {definition + name, length - name};
}

bool ReadShapesFont(std::FILE* file, int32_t count, const char* header, ShxFont& font) {
    if (count < 0) return false;
    font.type = kShxShapes;
    font.version = ParseVersion(header, 18);
    std::vector<uint8_t> entries(static_cast<size_t>(count) * 4);
    if (!ReadExactly(file, entries.data(), entries.size())) return false;
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        ShxIndexEntry entry;
        entry.number = static_cast<int16_t>(Short(&entries[i * 4]));
        entry.length = Short(&entries[i * 4 + 2]);
        if (entry.length < 0) return false;
        entry.offset = static_cast<int32_t>(total);
        total += entry.length;
        font.index.push_back(entry);
    }
    font.definitions.resize(static_cast<size_t>(total));
    font.inMemory = true;
    return ReadExactly(file, font.definitions.data(), font.definitions.size());
}

bool ReadBigfont(std::FILE* file, int32_t rangeCount, const char* header, ShxFont& font) {
    if (rangeCount < 0) return false;
    font.type = kShxBigfont;
    font.version = ParseVersion(header, 19);
    std::vector<uint8_t> ranges(static_cast<size_t>(rangeCount) * 4);
    if (!ReadExactly(file, ranges.data(), ranges.size())) return false;
    for (int32_t i = 0; i < rangeCount; ++i)
        font.escapeRanges.push_back({ranges[i * 4], ranges[i * 4 + 2]});

    // The index runs up to the first definition; entries of length 0 are holes.
    int64_t position = std::ftell(file);
    int64_t smallestOffset = INT32_MAX;
    std::vector<uint8_t> block(kBigfontBlockEntries * kBigfontEntryBytes);
    int32_t largest = 0;
    bool done = false;
    while (!done) {
        const size_t got = std::fread(block.data(), kBigfontEntryBytes, kBigfontBlockEntries, file);
        if (got < static_cast<size_t>(kBigfontBlockEntries)) done = true;
        for (size_t i = 0; i < got && position < smallestOffset; ++i) {
            const uint8_t* raw = &block[i * kBigfontEntryBytes];
            position += kBigfontEntryBytes;
            ShxIndexEntry entry{static_cast<int16_t>(Short(raw)), Short(raw + 2), Int(raw + 4)};
            if (entry.length == 0) continue;
            smallestOffset = std::min<int64_t>(smallestOffset, entry.offset);
            if (entry.length < 0) continue;
            largest = std::max(largest, entry.length);
            font.index.push_back(entry);
        }
        if (position >= smallestOffset) done = true;
    }
    // A definition beyond the end of the file means the file was cut short.
    if (std::fseek(file, 0, SEEK_END) != 0) return false;
    const int64_t size = std::ftell(file);
    for (const ShxIndexEntry& entry : font.index)
        if (entry.offset < 0 || entry.offset + int64_t{entry.length} > size) return false;
    font.bufferSize = largest + kBufferSlack;
    font.inMemory = false;
    return true;
}

bool ReadUnifont(std::FILE* file, int32_t count, int32_t infoLength, ShxFont& font) {
    if (count < 0 || infoLength < 0) return false;
    font.type = kShxUnifont;
    font.version = kShxVersionUnknown;
    std::vector<uint8_t> rest;
    uint8_t chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        rest.insert(rest.end(), chunk, chunk + got);
    if (rest.size() < static_cast<size_t>(infoLength)) return false;
    font.index.push_back({0, infoLength, 0});
    size_t kept = static_cast<size_t>(infoLength);
    size_t at = kept;
    // The file may end after any whole entry; one that ends inside an entry was cut short and is
    // refused as damaged, rather than read as a font that lacks the shapes after the cut.
    while (font.index.size() < static_cast<size_t>(count) + 1 && at < rest.size()) {
        if (at + 4 > rest.size()) return false;
        ShxIndexEntry entry{static_cast<int16_t>(Short(&rest[at])), Short(&rest[at + 2]),
                            static_cast<int32_t>(kept)};
        at += 4;
        if (entry.length < 0 || at + static_cast<size_t>(entry.length) > rest.size()) return false;
        std::memmove(&rest[kept], &rest[at], static_cast<size_t>(entry.length));
        kept += static_cast<size_t>(entry.length);
        at += static_cast<size_t>(entry.length);
        font.index.push_back(entry);
    }
    rest.resize(kept);
    font.definitions = std::move(rest);
    font.inMemory = true;
    return true;
}

ShxFont* Install(std::unique_ptr<ShxFont> font) {
    auto& slots = State().slots;
    auto empty = std::find(slots.begin(), slots.end(), nullptr);
    if (empty == slots.end()) {
        empty = std::min_element(slots.begin(), slots.end(),
                                 [](const auto& a, const auto& b) { return a->stamp < b->stamp; });
        ShxFreeFont(empty->get());
    }
    *empty = std::move(font);
    return empty->get();
}

void ReadMetrics(ShxFont& font) {
    // Shape 0 itself: the fallback to "?" must not stand in for the metrics.
    const ShxShapeBytes shape0 = ShxFindShape(&font, 0, "");
    if (!shape0 || shape0.size < 3) {
        ShxReleaseShapeBuffer(&font);
        ShxReportFontError(shxprompt::kNoMetrics, font.path);
        return;
    }
    font.above = shape0.data[0];
    font.below = shape0.data[1];
    font.modes = shape0.data[2];
    if (font.type == kShxBigfont && font.below == 0) font.below = font.above;
    ShxReleaseShapeBuffer(&font);
}

void LoadSymbolShapeNumbers() {
    auto& state = State();
    if (!state.host.promptText) return;
    const std::pair<int32_t, int32_t*> numbers[] = {
        {shxprompt::kDegreeNumber, &state.degreeNumber},
        {shxprompt::kPlusMinusNumber, &state.plusMinusNumber},
        {shxprompt::kDiameterNumber, &state.diameterNumber}};
    for (const auto& [prompt, number] : numbers) {
        const std::string text = state.host.promptText(prompt);
        if (!text.empty()) *number = std::atoi(text.c_str());
    }
}

int32_t SpecialSymbolNumber(const ShxFont& font, int32_t number) {
    if (number < kShxDegreeCode || number > kShxDiameterCode) return number;
    const int32_t which = number - kShxDegreeCode;
    const auto& state = State();
    if (font.version == kShxVersion10)
        return std::array{state.degreeNumber, state.plusMinusNumber, state.diameterNumber}[which];
    if (font.version == kShxVersion11) return std::array{256, 257, 258}[which];
    return std::array{176, 177, 8709}[which];
}

ShxShapeBuffer* ShxTakeShapeBuffer(ShxFont& font) {
    auto& pool = State().pool;
    auto fit = std::find_if(pool.begin(), pool.end(), [&](const auto& buffer) {
        return buffer->capacity >= font.bufferSize;
    });
    std::unique_ptr<ShxShapeBuffer> buffer;
    if (fit != pool.end()) {
        buffer = std::move(*fit);
        pool.erase(fit);
    } else {
        buffer = std::make_unique<ShxShapeBuffer>();
        buffer->capacity = font.bufferSize;
        buffer->data.resize(static_cast<size_t>(font.bufferSize));
    }
    font.inUse.push_back(std::move(buffer));
    return font.inUse.back().get();
}

bool ShxReadShapeBytes(ShxFont& font, const ShxIndexEntry& entry, const std::string& shapeText,
                       ShxShapeBuffer& buffer) {
    if (!font.file || entry.offset < 0 ||
        std::fseek(font.file.get(), entry.offset, SEEK_SET) != 0) {
        ShxReportShapeError(shxprompt::kSeekFailed, font.name, shapeText);
        return false;
    }
    buffer.remaining = entry.length - 1;
    if (!ReadExactly(font.file.get(), buffer.data.data(), static_cast<size_t>(entry.length))) {
        ShxReportShapeError(shxprompt::kShortDefinition, font.name, shapeText);
        return false;
    }
    return true;
}

ShxShapeBytes GetOnDemandShape(ShxFont& font, int32_t number, const std::string& name) {
    ShxShapeBuffer* buffer = ShxTakeShapeBuffer(font);
    const std::string shapeText = name.empty() ? std::to_string(number) : name;
    const int16_t key = static_cast<int16_t>(number);
    for (const ShxIndexEntry& entry : font.index) {
        if (name.empty() && entry.number != key) continue;
        if (!ShxReadShapeBytes(font, entry, shapeText, *buffer)) break;
        const ShxShapeBytes bytes = SpecificationOf(buffer->data.data(), entry.length);
        if (!bytes) break;
        if (!name.empty() && name != reinterpret_cast<const char*>(buffer->data.data())) continue;
        return bytes;
    }
    ShxReleaseShapeBuffer(&font);
    return {};
}

ShxShapeBytes FindInMemory(const ShxFont& font, int32_t number, const std::string& name) {
    const int16_t key = static_cast<int16_t>(number);
    for (const ShxIndexEntry& entry : font.index) {
        if (name.empty() && entry.number != key) continue;
        const uint8_t* definition = font.definitions.data() + entry.offset;
        const ShxShapeBytes bytes = SpecificationOf(definition, entry.length);
        if (!bytes) continue;
        if (!name.empty() && name != reinterpret_cast<const char*>(definition)) continue;
        return bytes;
    }
    return {};
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ShxFontHost& ShxHost() {
    return State().host;
}

void ShxReportFontError(int32_t prompt, const std::string& fileName) {
    if (State().host.report)
        State().host.report(prompt, fileName.empty() ? "Unknown.shx" : fileName, "");
}

void ShxReportShapeError(int32_t prompt, const std::string& fileName, const std::string& shape) {
    if (State().host.report)
        State().host.report(prompt, fileName.empty() ? "Unknown.shx" : fileName, shape);
}

namespace {

// The files that may stand for a font name, in order: the font itself, the host's alternate
// font, the stroke font; each found on the host's search path (empty when not found).
std::vector<std::string> CandidatePaths(const std::string& fileName) {
    const auto& host = State().host;
    auto find = [&](const std::string& name) {
        if (host.findFile) return host.findFile(name);
        return std::filesystem::exists(name) ? name : std::string();
    };
    std::vector<std::string> names{fileName};
    if (host.alternateFont) {
        const std::string alternate = host.alternateFont();
        if (!alternate.empty()) names.push_back(alternate);
    }
    names.push_back("simplex.shx");
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back(find(name));
    return paths;
}

}  // namespace

int32_t ResolveStyleFontFile(std::string& fileName, std::string& path) {
    CompleteName(fileName);
    for (const std::string& candidate : CandidatePaths(fileName)) {
        path = candidate;
        if (!path.empty()) return 1;
    }
    ShxReportFontError(shxprompt::kNotFound, fileName);
    return 0;
}

ShxFont* ShxReadFont(int32_t metricsFlag, const std::string& path) {
    ShxFile file = ShxOpenFontFile(path);
    if (!file) {
        ShxReportFontError(shxprompt::kCannotOpen, path);
        return nullptr;
    }
    char header[kHeaderLength + 1] = {};
    uint8_t values[6];
    bool read = ReadExactly(file.get(), header, kHeaderLength);
    if (read && static_cast<uint8_t>(header[23]) == kLineFeed) {
        uint8_t skipped;
        read = ReadExactly(file.get(), &skipped, 1);
    }
    read = read && ReadExactly(file.get(), values, sizeof values);
    if (!read) {
        ShxReportFontError(shxprompt::kCannotReadHeader, path);
        return nullptr;
    }
    header[23] = 0;
    const int32_t first = Short(values), third = Short(values + 4);

    auto font = std::make_unique<ShxFont>();
    bool ok;
    if (std::strncmp(header, kShapesHeader, std::strlen(kShapesHeader)) == 0) {
        ok = ReadShapesFont(file.get(), third, header, *font);
    } else if (std::strncmp(header, kUnifontHeader, std::strlen(kUnifontHeader)) == 0) {
        ok = ReadUnifont(file.get(), first, third, *font);
    } else if (std::strncmp(header, kBigfontHeader, std::strlen(kBigfontHeader)) == 0) {
        ok = ReadBigfont(file.get(), third, header, *font);
    } else {
        ShxReportFontError(shxprompt::kNotAFont, path);
        return nullptr;
    }
    if (!ok) {
        // The file ends before the data its counts announce, or a count is negative.
        ShxReportFontError(shxprompt::kCannotReadHeader, path);
        return nullptr;
    }
    font->path = path;
    font->file = std::move(file);
    ShxFont* installed = Install(std::move(font));
    if (metricsFlag == kShxReadMetrics) ReadMetrics(*installed);
    return installed;
}

ShxFont* ShxLoadFont(int32_t metricsFlag, std::string& fileName, ShxFontMetrics* metrics) {
    auto& state = State();
    LoadSymbolShapeNumbers();
    CompleteName(fileName);
    ShxFont* font = nullptr;
    for (auto& slot : state.slots)
        if (slot && slot->name == fileName) font = slot.get();
    if (font) {
        if (!font->inMemory && !font->file) {
            font->file = ShxOpenFontFile(font->path);
            if (!font->file) {
                ShxReportFontError(shxprompt::kCannotOpen, font->path);
                return nullptr;
            }
        }
    } else {
        std::string path;
        if (!ResolveStyleFontFile(fileName, path)) return nullptr;
        font = ShxReadFont(metricsFlag, path);
        // A font file that cannot be read (cut short, damaged) is taken as a missing one: the
        // next file that may stand for the name is read instead. Its reader has said why once;
        // the stand-in is then kept under the name, so the damaged file is not read again.
        if (!font) {
            const std::vector<std::string> candidates = CandidatePaths(fileName);
            auto next = std::find(candidates.begin(), candidates.end(), path);
            for (next = next == candidates.end() ? next : next + 1;
                 !font && next != candidates.end(); ++next) {
                if (next->empty() || *next == path) continue;
                font = ShxReadFont(metricsFlag, *next);
                if (font) path = *next;
            }
        }
        if (!font) return nullptr;
        font->name = fileName;
        std::string companion = BaseName(path);
        companion.resize(companion.size() >= 3 ? companion.size() - 3 : 0);
        companion += "pfb";
        font->type1Companion = state.host.findFile && !state.host.findFile(companion).empty();
    }
    font->stamp = state.loadCounter++;
    if (metrics) *metrics = {font->above, font->below, font->modes};
    return font;
}

ShxShapeBytes ShxGetShape(ShxFont* font, int32_t shapeNumber, const std::string& shapeName) {
    if (!font) {
        ShxReportFontError(shxprompt::kNotFound, "unnamed .shx");
        return {};
    }
    if (!font->inMemory) return GetOnDemandShape(*font, shapeNumber, shapeName);
    const int32_t number = SpecialSymbolNumber(*font, shapeNumber);
    ShxShapeBytes bytes = FindInMemory(*font, number, shapeName);
    if (!bytes) bytes = FindInMemory(*font, kFallbackShape, "");
    if (!bytes) ShxReportShapeError(shxprompt::kShapeNotFound, font->name, "63");
    return bytes;
}

ShxShapeBytes ShxFindShape(ShxFont* font, int32_t shapeNumber, const std::string& shapeName) {
    if (!font) return {};
    if (!font->inMemory) return GetOnDemandShape(*font, shapeNumber, shapeName);
    return FindInMemory(*font, shapeNumber, shapeName);
}

void ShxReleaseShapeBuffer(ShxFont* font) {
    if (!font || font->inUse.empty()) return;
    State().pool.push_back(std::move(font->inUse.back()));
    font->inUse.pop_back();
}

int32_t ShxIsLeadByte(const ShxFont* font, int32_t code) {
    if (!font) return 0;
    for (const auto& [first, last] : font->escapeRanges)
        if (first <= code && code <= last) return 1;
    return 0;
}

void ShxCloseFontFile(ShxFont* font) {
    if (font) font->file.reset();
}

void ShxFreeFont(ShxFont* font) {
    for (auto& slot : State().slots)
        if (slot.get() == font) slot.reset();
}

void ShxResetFontCache() {
    auto& state = State();
    for (auto& slot : state.slots) slot.reset();
    state.pool.clear();
    state.loadCounter = 0;
}
