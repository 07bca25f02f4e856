// SHX glyph boxes; see shx_glyph_boxes.h.
//
// A shape is a byte program (numbers little-endian, offsets signed bytes): bytes 0 to 14 are
// commands (end, pen down, pen up, divide and multiply the scale, push and pop the position,
// subshape, one move, moves up to (0,0), octant arc, fractional arc, bulge arc, bulge arcs up to
// (0,0), vertical-only flag); any other byte is a vector whose high four bits are a length and
// whose low four bits one of sixteen compass directions. The pen starts down at the origin and
// ends where the next character starts. A character's box is that of every point the pen draws
// through, arcs taken at points every eighth of an octant; the scale is the text height over the
// font's "above" value (the shape units of a capital letter), and the width factor stretches x.
#include "platform/cad/shx_glyph_boxes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <vector>

#include "platform/cad/database_resbuf.h"
#include "platform/cad/editor_output.h"
#include "platform/cad/editor_sysvars.h"
#include "platform/os/text.h"

namespace zun::cad {
namespace {

constexpr char kShapesHeader[] = "AutoCAD-86 shapes";
constexpr char kUnifontHeader[] = "AutoCAD-86 unifont";
constexpr size_t kLongestFontFile = 64 * 1024 * 1024;
constexpr int32_t kQuestionMark = 63;
constexpr int32_t kSpace = 32;
constexpr double kWordSpacing = 0.6;    // of the height, for a font without a space
constexpr double kOverlineRise = 1.2;   // of the height, above the baseline
constexpr double kUnderlineDrop = 0.2;  // of the height, below the baseline
constexpr int32_t kArcStepsPerOctant = 8;
constexpr int32_t kDeepestSubshape = 10;
constexpr int32_t kPositionStack = 4;
constexpr int32_t kPenKeepingSubshapes = 256;
constexpr double kOctant = std::numbers::pi / 4.0;
constexpr size_t kFindBuffer = 4096;
// Codes of the special signs (%%d, %%p, %%c) before they are mapped to a font's shapes.
constexpr int32_t kDegreeSign = -1;
constexpr int32_t kPlusMinusSign = -2;
constexpr int32_t kDiameterSign = -3;
constexpr int32_t kOverlineToggle = -4;
constexpr int32_t kUnderlineToggle = -5;

constexpr double kDirections[16][2] = {
    {1, 0},  {1, 0.5},   {1, 1},   {0.5, 1},   {0, 1},  {-0.5, 1}, {-1, 1}, {-1, 0.5},
    {-1, 0}, {-1, -0.5}, {-1, -1}, {-0.5, -1}, {0, -1}, {0.5, -1}, {1, -1}, {1, -0.5}};

struct Font {
    bool unifont = false;
    bool version10 = false;  // shapes 1.0: the special signs are shapes 127, 128 and 129
    double above = 0;
    std::map<int32_t, std::vector<uint8_t>> shapes;  // number -> bytes after the name
};

int32_t Short(const uint8_t* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}
int32_t Unsigned16(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}

// The bytes after the name's terminator, or false when the name runs to the end.
bool Specification(const uint8_t* definition, size_t length, std::vector<uint8_t>& out) {
    const void* zero = std::memchr(definition, 0, length);
    if (!zero) return false;
    const size_t name = static_cast<size_t>(static_cast<const uint8_t*>(zero) - definition) + 1;
    out.assign(definition + name, definition + length);
    return true;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    uint8_t chunk[65536];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (bytes.size() > kLongestFontFile) break;
    }
    std::fclose(file);
    return bytes.size() <= kLongestFontFile;
}

// The header is its text, CR LF and an end-of-file byte; six bytes of counts follow.
size_t HeaderEnd(const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i + 1 < bytes.size() && i < 40; ++i)
        if (bytes[i] == 0x1a) return i + 1;
    return 0;
}

std::unique_ptr<Font> ParseFont(const std::vector<uint8_t>& bytes) {
    const size_t start = HeaderEnd(bytes);
    if (start == 0 || start + 6 > bytes.size()) return nullptr;
    auto font = std::make_unique<Font>();
    const auto header = [&](const char* text) {
        return std::memcmp(bytes.data(), text, std::strlen(text)) == 0;
    };
    const uint8_t* values = bytes.data() + start;
    size_t at = start + 6;
    if (header(kShapesHeader)) {
        font->version10 = std::memcmp(bytes.data() + std::strlen(kShapesHeader), " 1.0", 4) == 0;
        const int32_t count = Short(values + 4);
        if (count < 0 || at + static_cast<size_t>(count) * 4 > bytes.size()) return nullptr;
        size_t definition = at + static_cast<size_t>(count) * 4;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t number = Unsigned16(bytes.data() + at + i * 4);
            const int32_t length = Short(bytes.data() + at + i * 4 + 2);
            if (length < 0 || definition + static_cast<size_t>(length) > bytes.size())
                return nullptr;
            std::vector<uint8_t> spec;
            if (Specification(bytes.data() + definition, static_cast<size_t>(length), spec))
                font->shapes[number] = std::move(spec);
            else if (number == 0 && length >= 3)
                font->shapes[0].assign(bytes.data() + definition, bytes.data() + definition + 3);
            definition += static_cast<size_t>(length);
        }
    } else if (header(kUnifontHeader)) {
        font->unifont = true;
        const int32_t info = Short(values + 4);
        if (info < 0 || at + static_cast<size_t>(info) > bytes.size()) return nullptr;
        std::vector<uint8_t> spec;
        if (Specification(bytes.data() + at, static_cast<size_t>(info), spec))
            font->shapes[0] = std::move(spec);
        at += static_cast<size_t>(info);
        while (at + 4 <= bytes.size()) {
            const int32_t number = Unsigned16(bytes.data() + at);
            const int32_t length = Short(bytes.data() + at + 2);
            at += 4;
            if (length < 0 || at + static_cast<size_t>(length) > bytes.size()) break;
            if (Specification(bytes.data() + at, static_cast<size_t>(length), spec))
                font->shapes[number] = std::move(spec);
            at += static_cast<size_t>(length);
        }
    } else {
        return nullptr;
    }
    const auto metrics = font->shapes.find(0);
    if (metrics == font->shapes.end() || metrics->second.empty() || metrics->second[0] == 0)
        return nullptr;
    font->above = metrics->second[0];
    return font;
}

struct FontCache {
    std::mutex lock;
    std::map<std::string, std::unique_ptr<Font>> byPath;  // null: not a font read here
};

FontCache& Cache() {
    static FontCache cache;
    return cache;
}

// The box of the points the pen draws through, in shape units scaled to the text.
struct Box {
    bool inked = false;
    double left = 0, right = 0, bottom = 0, top = 0;
    void Add(double x, double y) {
        if (!inked) {
            left = right = x;
            bottom = top = y;
            inked = true;
            return;
        }
        left = std::min(left, x), right = std::max(right, x);
        bottom = std::min(bottom, y), top = std::max(top, y);
    }
};

// Follows one shape's pen; false on a corrupt shape.
class PenRun {
public:
    PenRun(const Font& font, Box& box, double& x, double& y, double& scale)
        : font_(font), box_(box), x_(x), y_(y), scale_(scale) {}

    bool Run(const std::vector<uint8_t>& bytes, int32_t depth) {
        size_t at = 0;
        bool down = true;
        bool skip = false;
        double stack[kPositionStack][2];
        int32_t stacked = 0;
        const auto next = [&](uint8_t& b) {
            if (at >= bytes.size()) return false;
            b = bytes[at++];
            return true;
        };
        const auto signedNext = [&](double& v) {
            uint8_t b;
            if (!next(b)) return false;
            v = static_cast<int8_t>(b);
            return true;
        };
        uint8_t code;
        while (next(code)) {
            if (code == 0) return true;
            const bool acting = !skip;
            skip = code == 14;
            double dx = 0, dy = 0, bulge = 0;
            uint8_t a = 0, b = 0, c = 0, d = 0, e = 0;
            switch (code) {
                case 1:
                    if (acting) down = true;
                    break;
                case 2:
                    if (acting) down = false;
                    break;
                case 3:
                    if (!next(a) || a == 0) return false;
                    if (acting) scale_ /= a;
                    break;
                case 4:
                    if (!next(a)) return false;
                    if (acting) scale_ *= a;
                    break;
                case 5:
                    if (!acting) break;
                    if (stacked == kPositionStack) return false;
                    stack[stacked][0] = x_, stack[stacked][1] = y_, ++stacked;
                    break;
                case 6:
                    if (!acting) break;
                    if (stacked == 0) return false;
                    --stacked, x_ = stack[stacked][0], y_ = stack[stacked][1];
                    break;
                case 7: {
                    if (!next(a)) return false;
                    int32_t number = a;
                    if (font_.unifont) {
                        if (!next(b)) return false;
                        number = a * 256 + b;
                    } else if (a == 0) {
                        return false;  // a bigfont's placed subshape: not read here
                    }
                    if (!acting) break;
                    const auto found = font_.shapes.find(number);
                    if (found == font_.shapes.end() || depth >= kDeepestSubshape) return false;
                    // Subshapes from 256 on leave the pen where it was.
                    const double keptX = x_, keptY = y_;
                    if (!Run(found->second, depth + 1)) return false;
                    if (number >= kPenKeepingSubshapes) x_ = keptX, y_ = keptY;
                    break;
                }
                case 8:
                    if (!signedNext(dx) || !signedNext(dy)) return false;
                    if (acting) Move(dx, dy, down);
                    break;
                case 9:
                    for (;;) {
                        if (!signedNext(dx) || !signedNext(dy)) return false;
                        if (dx == 0 && dy == 0) break;
                        if (acting) Move(dx, dy, down);
                    }
                    break;
                case 10:
                    if (!next(a) || !next(b)) return false;
                    if (acting) OctantArc(a, 0, 0, b, down);
                    break;
                case 11:
                    if (!next(a) || !next(b) || !next(c) || !next(d) || !next(e)) return false;
                    if (acting) OctantArc(256.0 * c + d, a, b, e, down);
                    break;
                case 12:
                    if (!signedNext(dx) || !signedNext(dy) || !signedNext(bulge)) return false;
                    if (acting) BulgeArc(dx, dy, bulge, down);
                    break;
                case 13:
                    for (;;) {
                        if (!signedNext(dx) || !signedNext(dy)) return false;
                        if (dx == 0 && dy == 0) break;
                        if (!signedNext(bulge)) return false;
                        if (acting) BulgeArc(dx, dy, bulge, down);
                    }
                    break;
                case 14:
                    break;
                default:
                    if (acting) {
                        const double length = code >> 4;
                        Move(length * kDirections[code & 0x0f][0],
                             length * kDirections[code & 0x0f][1], down);
                    }
            }
        }
        return true;
    }

private:
    void Move(double dx, double dy, bool down) {
        if (down) box_.Add(x_, y_);
        x_ += dx * scale_;
        y_ += dy * scale_;
        if (down) box_.Add(x_, y_);
    }

    // An arc of `radius` shape units from the pen: octant byte (direction in the top bit, start
    // octant and octant count in the low seven bits), with fine offsets in 1/256 of an octant.
    void OctantArc(double radius, double startOffset, double endOffset, uint8_t octants,
                   bool down) {
        const bool clockwise = (octants & 0x80) != 0;
        const int32_t first = (octants & 0x7f) >> 4;
        int32_t count = octants & 0x0f;
        if (count == 0 && startOffset == 0 && endOffset == 0) count = 8;
        const double sign = clockwise ? -1.0 : 1.0;
        const int32_t whole = endOffset != 0 ? count - 1 : count;
        const double start = kOctant * (first + sign * startOffset / 256.0);
        const double end = kOctant * (first + sign * (whole + endOffset / 256.0));
        const double r = radius * scale_;
        const double cx = x_ - r * std::cos(start), cy = y_ - r * std::sin(start);
        const int32_t steps = std::max(
            1,
            static_cast<int32_t>(std::ceil(std::fabs(end - start) / kOctant * kArcStepsPerOctant)));
        for (int32_t i = 0; i <= steps && down; ++i) {
            const double t = start + (end - start) * i / steps;
            box_.Add(cx + r * std::cos(t), cy + r * std::sin(t));
        }
        x_ = cx + r * std::cos(end);
        y_ = cy + r * std::sin(end);
    }

    // An arc to the offset whose bulge over 127 is the tangent of a quarter of its angle.
    void BulgeArc(double dx, double dy, double bulge, bool down) {
        if (bulge == 0) {
            Move(dx, dy, down);
            return;
        }
        const double x0 = x_, y0 = y_;
        const double x1 = x_ + dx * scale_, y1 = y_ + dy * scale_;
        const double angle = 4 * std::atan(bulge / 127.0);
        const double chord = std::hypot(x1 - x0, y1 - y0);
        if (down && chord > 0) {
            // The arc's points: the chord's middle pushed off along its normal.
            const double radius = chord / (2 * std::fabs(std::sin(angle / 2)));
            const double off = chord / 2 / std::tan(angle / 2);
            const double cx = (x0 + x1) / 2 - (y1 - y0) / chord * off;
            const double cy = (y0 + y1) / 2 + (x1 - x0) / chord * off;
            const double a0 = std::atan2(y0 - cy, x0 - cx);
            const int32_t steps = std::max(
                1,
                static_cast<int32_t>(std::ceil(std::fabs(angle) / kOctant * kArcStepsPerOctant)));
            for (int32_t i = 0; i <= steps; ++i) {
                const double t = a0 + angle * i / steps;
                box_.Add(cx + radius * std::cos(t), cy + radius * std::sin(t));
            }
        }
        x_ = x1;
        y_ = y1;
    }

    const Font& font_;
    Box& box_;
    double& x_;
    double& y_;
    double& scale_;
};

int32_t HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    return std::towlower(c) - L'a' + 10;
}

// The characters of the text: plain characters, the special signs and line toggles of the %%
// codes (%%nnn gives character nnn), and \U+XXXX escapes.
std::vector<int32_t> Characters(const std::wstring& text) {
    std::vector<int32_t> out;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'%' && i + 2 < text.size() && text[i + 1] == L'%') {
            const wchar_t k = text[i + 2];
            switch (k == L'%' ? k : static_cast<wchar_t>(std::towupper(k))) {
                case L'%':
                    out.push_back('%');
                    i += 2;
                    continue;
                case L'D':
                    out.push_back(kDegreeSign);
                    i += 2;
                    continue;
                case L'P':
                    out.push_back(kPlusMinusSign);
                    i += 2;
                    continue;
                case L'C':
                    out.push_back(kDiameterSign);
                    i += 2;
                    continue;
                case L'O':
                    out.push_back(kOverlineToggle);
                    i += 2;
                    continue;
                case L'U':
                    out.push_back(kUnderlineToggle);
                    i += 2;
                    continue;
                default:
                    break;
            }
            if (std::iswdigit(k)) {
                size_t j = i + 2;
                int32_t number = 0;
                while (j < text.size() && j < i + 5 && std::iswdigit(text[j]))
                    number = number * 10 + (text[j++] - L'0');
                out.push_back(number);
                i = j - 1;
                continue;
            }
        }
        if (c == L'\\' && i + 6 < text.size() && (text[i + 1] == L'U' || text[i + 1] == L'u') &&
            text[i + 2] == L'+') {
            int32_t number = 0;
            size_t j = i + 3;
            for (; j < i + 7 && std::iswxdigit(text[j]); ++j)
                number = number * 16 + HexDigit(text[j]);
            if (j == i + 7) {
                out.push_back(number);
                i = j - 1;
                continue;
            }
        }
        out.push_back(static_cast<int32_t>(c));
    }
    return out;
}

// The shape of a character, after the special signs and the "?" of a missing one.
const std::vector<uint8_t>* ShapeOf(const Font& font, int32_t code) {
    if (code == kDegreeSign) code = font.version10 ? 127 : 176;
    if (code == kPlusMinusSign) code = font.version10 ? 128 : 177;
    if (code == kDiameterSign) {
        code = font.version10 ? 129 : 8709;
        if (font.unifont && !font.shapes.count(code)) code = 0xD8;
    }
    auto found = font.shapes.find(code);
    if (found == font.shapes.end() || code == 0) found = font.shapes.find(kQuestionMark);
    return found == font.shapes.end() ? nullptr : &found->second;
}

}  // namespace

bool MeasureShxLine(const std::string& path, const std::wstring& text, double height,
                    double widthFactor, ShxLineBox* box) {
    FontCache& cache = Cache();
    std::lock_guard<std::mutex> hold(cache.lock);
    auto [entry, fresh] = cache.byPath.try_emplace(path);
    if (fresh) {
        std::vector<uint8_t> bytes;
        if (ReadFile(path, bytes)) entry->second = ParseFont(bytes);
    }
    const Font* font = entry->second.get();
    if (!font) return false;
    double x = 0, y = 0;
    Box ink;
    bool over = false, under = false;
    for (const int32_t code : Characters(text)) {
        if (code == kOverlineToggle || code == kUnderlineToggle) {
            (code == kOverlineToggle ? over : under) = true;
            continue;
        }
        if (code == kSpace && !font->shapes.count(kSpace)) {
            x += kWordSpacing * height;
            continue;
        }
        const std::vector<uint8_t>* shape = ShapeOf(*font, code);
        if (!shape) return false;
        double scale = height / font->above;
        PenRun pen(*font, ink, x, y, scale);
        if (!pen.Run(*shape, 0)) return false;
    }
    if (over) ink.Add(0, kOverlineRise * height), ink.Add(x, kOverlineRise * height);
    if (under) ink.Add(0, -kUnderlineDrop * height), ink.Add(x, -kUnderlineDrop * height);
    box->advance = x * widthFactor;
    box->inked = ink.inked;
    box->left = ink.left * widthFactor;
    box->right = ink.right * widthFactor;
    box->bottom = ink.bottom;
    box->top = ink.top;
    return true;
}

std::string FindShxFontFile(const std::wstring& name) {
    const auto find = [](std::wstring file) -> std::string {
        if (file.empty()) return {};
        if (file.find(L'.') == std::wstring::npos) file += L".shx";
        ACHAR found[kFindBuffer] = {};
        if (acedFindFile(file.c_str(), found, kFindBuffer) != RTNORM) return {};
        return zun::os::WideToUtf8(found);
    };
    if (std::string path = find(name); !path.empty()) return path;
    resbuf value{};
    if (acedGetVar(L"FONTALT", &value) == RTNORM && value.restype == RTSTR &&
        value.resval.rstring) {
        const std::wstring alternate = value.resval.rstring;
        acutDelString(value.resval.rstring);
        if (std::string path = find(alternate); !path.empty()) return path;
    }
    return find(L"simplex.shx");
}

}  // namespace zun::cad
