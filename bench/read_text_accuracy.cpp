// Text recognition accuracy and time on drawing notes, beside tesseract (and ocrad when it is
// installed), all on the same pages in one run.
//
//   read_text_accuracy [OUTPUT_FOLDER]
//   read_text_accuracy --speed [OUTPUT_FOLDER]
//   read_text_accuracy --ceiling [OUTPUT_FOLDER]
//
// A page of 8.5 x 11 inches holds sixteen lines of one kind of text, each line at its own size
// between 8 and 16 points: notes in capitals and numbers, lower-case notes, numbers with decimal
// points, or dimension notes (radii, diameters, tolerances, scales, angles, section names). Every
// kind is set in faces the shipped classifier was trained on (tools/train-classifier) and in
// faces of the same packages left out of its training, at 150, 200 and 300 dpi. The stroke font
// is drawn with a pen of a tenth of its cap height; an untrained stroke font can be given in
// ZUN_BENCH_UNTRAINED_SHX. Each page is read by examples/read-text.scr in a zuncad process of its
// own, and by the other programs. A page's score is the share of its characters read right: one
// less the edit distance between the truth and what was read, spaces and line breaks left out,
// over the number of characters; O and 0, I and 1 count as alike. A second score counts the
// pairs that differ only in size (c C, o O, s S, v V, w W, x X, z Z, l I) as alike too, since
// the recognition scales every character to its pattern grid. Times are the whole process, page
// read included. The table gives each face, kind and resolution; the summary lines at its end
// give (a) the trained faces, (b) the faces left out, (c) each kind on the trained faces, (d)
// each resolution on all faces, and the time a page; last come the characters ZunRX reads wrong
// most often. ZUN_BENCH_FACES (names parted by commas) keeps only the faces named.
//
// With --ceiling the pages are read by ours and, in place of the other programs, by the engine
// with a perfect classifier, in two ways (see the ceiling below): what those still lose is held
// by the segmentation, the string building and the pattern grid, not by the classifier.
//
// With --speed it times two whole pages instead, each read by ours and by tesseract in turn five
// times over (medians): a notes page of dimension notes and numbers and a prose page of lower-case
// sentences, drawn as above.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "image/script_harness.h"
#include "rasterize/shx_font.h"
#include "rasterize/shx_shape.h"
#include "rasterize/shx_text.h"
#include "toolkit/kestrix/edit/edit_state.h"
#include "toolkit/kestrix/edit/raster_edit.h"
#include "toolkit/recognition/word_lists.h"

namespace {

namespace fs = std::filesystem;
using imagetest::Page;

constexpr double kPageInches[] = {8.5, 11};
constexpr int32_t kLines = 16;
constexpr double kMarginInches = 0.5;
constexpr int32_t kSmallestPoints = 8, kLargestPoints = 16;
constexpr double kLineSpacing = 1.6;  // baseline to baseline, in ems
constexpr double kStrokePenShare = 0.1;
constexpr int32_t kResolutions[] = {150, 200, 300};
constexpr size_t kConfusionsShown = 40;
constexpr unsigned char kDegree = 0xB0, kPlusMinus = 0xB1, kDiameter = 0xD8;  // code page 1252

// The page's pixels, and for each the character of the page's text that drew it first (its index
// in the text, -1 for none): the ceiling below labels the pieces of ink from it.
struct Ink {
    int32_t width = 0, height = 0;
    std::vector<std::vector<bool>> rows;
    std::vector<int32_t> owner;
    int32_t drawing = -1;  // the character being drawn
    Ink(int32_t w, int32_t h)
        : width(w), height(h), rows(h, std::vector<bool>(w, false)), owner(size_t(w) * h, -1) {}
    void Set(int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        if (!rows[y][x]) owner[size_t(y) * width + x] = drawing;
        rows[y][x] = true;
    }
};

enum class Kind { kCapitals, kLowerCase, kNumbers, kDimensions };
constexpr Kind kKinds[] = {Kind::kCapitals, Kind::kLowerCase, Kind::kNumbers, Kind::kDimensions};

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::kCapitals:
            return "capitals";
        case Kind::kLowerCase:
            return "lower case";
        case Kind::kNumbers:
            return "decimals";
        case Kind::kDimensions:
            return "dimensions";
    }
    return "";
}

// A number with one to three decimals, sometimes below 1.
std::string Decimal(std::mt19937& random) {
    const int32_t whole = random() % 4 == 0 ? 0 : int32_t(random() % 1000);
    const int32_t places = 1 + int32_t(random() % 3);
    std::string text = std::to_string(whole) + ".";
    for (int32_t i = 0; i < places; ++i) text += char('0' + random() % 10);
    return text;
}

std::string Pick(const std::vector<std::string>& words, std::mt19937& random) {
    return words[random() % words.size()];
}

// The words of the lower-case notes and of the prose page.
const std::vector<std::string>& LowerCaseWords() {
    static const std::vector<std::string> words = {
        "hole",     "holes",   "thread",  "break",     "sharp",     "edges",   "finish",
        "all",      "over",    "unless",  "otherwise", "specified", "surface", "remove",
        "burrs",    "paint",   "weld",    "both",      "sides",     "equal",   "spaced",
        "typical",  "through", "drill",   "and",       "ream",      "to",      "depth",
        "of",       "the",     "plate",   "steel",     "bolt",      "washer",  "nut",
        "chamfer",  "radius",  "view",    "from",      "left",      "right",   "top",
        "bottom",   "section", "detail",  "scale",     "material",  "mild",    "galvanized",
        "assembly", "drawing", "revised", "checked",   "approved",  "date",    "sheet",
        "quantity", "length",  "width",   "height",    "maximum",   "minimum", "hello",
        "world",    "for",     "with",    "see",       "note",      "fixing",  "bracket"};
    return words;
}

// One line of the kind: words of capitals and numbers, words of a note in lower case, numbers
// with decimal points, or dimension notes.
std::string Line(Kind kind, std::mt19937& random) {
    static const std::vector<std::string> capitals = {
        "SECTION", "DETAIL", "VIEW", "SCALE", "THRU", "TYP", "DEEP", "EQ",  "SP",  "CHAMFER",
        "HOLES",   "DRILL",  "BOLT", "PLATE", "NOTE", "REV", "FULL", "MAX", "MIN", "TOL"};
    std::string line;
    const auto add = [&](const std::string& word) { line += (line.empty() ? "" : " ") + word; };
    const int32_t words = 4 + int32_t(random() % 3);
    for (int32_t w = 0; w < words; ++w) {
        switch (kind) {
            case Kind::kCapitals: {
                const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ", digits = "0123456789";
                const bool number = random() % 3 == 0;
                const int32_t length =
                    number ? 1 + int32_t(random() % 4) : 2 + int32_t(random() % 6);
                std::string word;
                for (int32_t c = 0; c < length; ++c)
                    word += number ? digits[random() % 10] : letters[random() % 26];
                add(word);
                break;
            }
            case Kind::kLowerCase:
                add(Pick(LowerCaseWords(), random));
                break;
            case Kind::kNumbers:
                add((random() % 5 == 0 ? "-" : "") + Decimal(random));
                break;
            case Kind::kDimensions:
                switch (random() % 12) {
                    case 0:
                        add("R" + Decimal(random));
                        break;
                    case 1:
                        add(std::string(1, char(kDiameter)) + Decimal(random));
                        break;
                    case 2:
                        add(std::string(1, char(kPlusMinus)) + Decimal(random));
                        break;
                    case 3:
                        add(std::to_string(random() % 90) + std::string(1, char(kDegree)));
                        break;
                    case 4:
                        add("1:" + std::to_string(1 + random() % 100));
                        break;
                    case 5:
                        add(std::string("SECTION ") + char('A' + random() % 26) + "-" +
                            char('A' + random() % 26));
                        break;
                    case 6:
                        add(std::to_string(2 + random() % 8) + "X M" +
                            std::to_string(3 + random() % 20));
                        break;
                    case 7:
                        add("(" + Decimal(random) + ")");
                        break;
                    case 8:
                        add("[" + Decimal(random) + "]");
                        break;
                    case 9:
                        add("+" + Decimal(random) + "/-" + Decimal(random));
                        break;
                    case 10:
                        add("#" + std::to_string(random() % 12) + "-" +
                            std::to_string(random() % 40));
                        break;
                    default:
                        add(Pick(capitals, random));
                }
                break;
        }
    }
    return line;
}

// `first` is the index of the line's first character in the page's text.
void DrawTrueTypeLine(FT_Face face, const std::string& text, int32_t em, int32_t left,
                      int32_t baseline, int32_t first, Ink& ink) {
    FT_Set_Pixel_Sizes(face, 0, em);
    int32_t pen = left;
    for (char c : text) {
        ink.drawing = first++;
        if (FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER)) continue;
        const FT_GlyphSlot g = face->glyph;
        for (int32_t y = 0; y < int32_t(g->bitmap.rows); ++y)
            for (int32_t x = 0; x < int32_t(g->bitmap.width); ++x)
                if (g->bitmap.buffer[y * g->bitmap.pitch + x] >= 128)
                    ink.Set(pen + g->bitmap_left + x, baseline - g->bitmap_top + y);
        pen += int32_t(g->advance.x >> 6);
    }
}

// The stroke font's text of a line: its three signs go through their control codes.
std::string StrokeText(const std::string& line) {
    std::string text;
    for (char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        text += byte == kDegree      ? "%%d"
                : byte == kPlusMinus ? "%%p"
                : byte == kDiameter  ? "%%c"
                : byte == '%'        ? "%%%"
                                     : std::string(1, c);
    }
    return text;
}

class StrokeInk : public ShxStrokeSink {
public:
    StrokeInk(Ink& ink, double pen) : ink_(ink), pen_(pen) {}
    int32_t Line(const gPoint& a, const gPoint& b) override {
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        const int32_t steps = std::max(1, int32_t(std::ceil(length)));
        for (int32_t i = 0; i <= steps; ++i)
            Dot(a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps);
        return kShxShapeDone;
    }
    int32_t Arc(const RasterArc& arc, bool) override {
        double sweep = arc.endangle - arc.stangle;
        if (sweep <= 0) sweep += 2 * M_PI;
        const int32_t steps = std::max(8, int32_t(sweep * arc.radius));
        for (int32_t i = 0; i <= steps; ++i) {
            const double t = arc.stangle + sweep * i / steps;
            Dot(arc.xcenter + arc.radius * std::cos(t), arc.ycenter + arc.radius * std::sin(t));
        }
        return kShxShapeDone;
    }

private:
    // Strokes are drawn in page pixels with y upwards from the bottom row.
    void Dot(double x, double y) {
        const double r = pen_ / 2;
        for (int32_t dy = -int32_t(r) - 1; dy <= int32_t(r) + 1; ++dy)
            for (int32_t dx = -int32_t(r) - 1; dx <= int32_t(r) + 1; ++dx)
                if (dx * dx + dy * dy <= r * r)
                    ink_.Set(int32_t(std::lround(x)) + dx,
                             ink_.height - 1 - int32_t(std::lround(y)) - dy);
    }
    Ink& ink_;
    double pen_;
};

struct Face {
    std::string name;
    std::string path;
    bool trained = false;
    bool stroke = false;
    double capShare = 0.72;  // cap height in ems
};

// The cap height of a face in ems, from its H.
double CapShare(FT_Face face) {
    constexpr int32_t kProbe = 200;
    if (FT_Set_Pixel_Sizes(face, 0, kProbe) || FT_Load_Char(face, 'H', FT_LOAD_RENDER)) return 0.72;
    return double(face->glyph->bitmap.rows) / kProbe;
}

// The stroke font draws a whole line at once; each character's own strokes are those a line of one
// more character adds (the signs of the notes are one character each, as the truth counts them).
void DrawStrokeLine(const std::string& line, const std::string& font,
                    const TextPlacement& placement, int32_t first, Ink& ink) {
    const double pen = std::max(1.5, placement.height * kStrokePenShare);
    for (size_t n = 1; n <= line.size(); ++n) {
        ink.drawing = first + int32_t(n) - 1;
        StrokeInk sink(ink, pen);
        DrawShxTextLine(StrokeText(line.substr(0, n)), "", font, placement, 0, sink);
    }
}

// `points` 0 sets each line at its own size between the smallest and the largest. `owners`, when
// given, receives the index in the page's text (the lines each ended by a line break) of the
// character that drew each pixel, row after row, -1 for none.
Page Render(const Face& face, const std::vector<std::string>& lines, int32_t dpi, uint32_t seed,
            int32_t points = 0, std::vector<int32_t>* owners = nullptr) {
    const int32_t width = int32_t(kPageInches[0] * dpi), height = int32_t(kPageInches[1] * dpi);
    const int32_t left = int32_t(kMarginInches * dpi);
    Ink ink(width, height);
    std::mt19937 random(seed);
    FT_Library library = nullptr;
    FT_Face ft = nullptr;
    if (!face.stroke) {
        FT_Init_FreeType(&library);
        FT_New_Face(library, face.path.c_str(), 0, &ft);
    } else {
        ShxHost().findFile = [path = face.path](const std::string&) { return path; };
    }
    int32_t baseline = left;
    int32_t first = 0;
    for (const std::string& line : lines) {
        const int32_t size =
            kSmallestPoints + int32_t(random() % (kLargestPoints - kSmallestPoints + 1));
        const int32_t em = int32_t(std::lround((points > 0 ? points : size) * dpi / 72.0));
        baseline += int32_t(em * kLineSpacing);
        if (ft) {
            DrawTrueTypeLine(ft, line, em, left, baseline, first, ink);
        } else {
            TextPlacement placement;
            placement.height = em * face.capShare;
            placement.insertion = {double(left), double(height - 1 - baseline)};
            DrawStrokeLine(line, fs::path(face.path).stem().string(), placement, first, ink);
        }
        first += int32_t(line.size()) + 1;
    }
    if (owners) *owners = std::move(ink.owner);
    if (ft) FT_Done_Face(ft);
    if (library) FT_Done_FreeType(library);
    return imagetest::MakePage(width, height, dpi,
                               [&](int32_t x, int32_t y) { return bool(ink.rows[y][x]); });
}

void WritePbm(const Page& page, const fs::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P4\n" << page.width << " " << page.height << "\n";
    std::vector<uint8_t> row(size_t((page.width + 7) / 8));
    for (int32_t y = 0; y < page.height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (int32_t x = 0; x < page.width; ++x)
            if (page.At(x, y)) row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        out.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
    }
}

// Runs a program with its arguments, standard output into `output`; seconds taken, or -1.
double Run(const std::vector<std::string>& argv, const fs::path& output) {
    std::vector<std::string> args = argv;
    std::vector<char*> pointers;
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    double seconds = -1;
    if (posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    posix_spawn_file_actions_destroy(&actions);
    return seconds;
}

std::string Slurp(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A text where it stands on the page, in inches with y upwards.
struct PlacedText {
    double x = 0, y = 0;
    std::string text;
};

// The texts, top line first, left to right within a line, each ended by a line break.
std::string InReadingOrder(std::vector<PlacedText> texts) {
    std::stable_sort(texts.begin(), texts.end(), [](const PlacedText& a, const PlacedText& b) {
        return std::fabs(a.y - b.y) > 0.05 ? a.y > b.y : a.x < b.x;
    });
    std::string all;
    for (const PlacedText& t : texts) all += t.text + "\n";
    return all;
}

// The texts of the TEXT records, top line first, left to right within a line.
std::string TextsOfDxf(const fs::path& dxf) {
    std::istringstream in(Slurp(dxf));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    std::vector<PlacedText> found;
    bool inText = false;
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::string code = lines[i].substr(lines[i].find_first_not_of(' '));
        if (code == "0") {
            inText = lines[i + 1] == "TEXT";
            if (inText) found.push_back({});
        } else if (inText && code == "1") {
            found.back().text = lines[i + 1];
        } else if (inText && code == "10") {
            found.back().x = std::stod(lines[i + 1]);
        } else if (inText && code == "20") {
            found.back().y = std::stod(lines[i + 1]);
        }
    }
    return InReadingOrder(found);
}

// The code points of a text: UTF-8 where it is valid, a byte of code page 1252 where it is not
// (the three signs of the notes have the same code in both).
std::u32string CodePoints(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int32_t extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        bool valid = true;
        for (int32_t k = 1; valid && k <= extra; ++k) {
            const auto n = i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
            valid = (n & 0xC0) == 0x80;
            c = (c << 6) | (n & 0x3F);
        }
        if (b >= 0x80 && (extra == 0 || !valid)) {
            out += char32_t(b);
            ++i;
            continue;
        }
        out += c;
        i += size_t(extra) + 1;
    }
    return out;
}

// Spaces and line breaks left out; O and 0, I and 1 alike; with `sizeBlind`, the pairs that
// differ only in size too.
std::u32string Normalised(const std::string& text, bool sizeBlind) {
    std::u32string out;
    for (char32_t c : CodePoints(text)) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (sizeBlind && c < 0x80 && std::strchr("cosvwxzl", int(c))) c = c == 'l' ? U'I' : c - 32;
        out += c == U'O' ? U'0' : c == U'I' ? U'1' : c;
    }
    return out;
}

double Score(const std::string& truth, const std::string& read, bool sizeBlind) {
    const std::u32string a = Normalised(truth, sizeBlind), b = Normalised(read, sizeBlind);
    std::vector<size_t> previous(b.size() + 1), current(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (size_t j = 1; j <= b.size(); ++j)
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1,
                                   previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        std::swap(previous, current);
    }
    return std::max(0.0, 1.0 - double(previous[b.size()]) / double(a.size()));
}

// The characters read wrong, as truth -> read (an empty side for a character left out or added),
// along one cheapest alignment of the two texts as Score compares them.
using Confusions = std::map<std::pair<std::u32string, std::u32string>, int32_t>;

void AddConfusions(const std::string& truth, const std::string& read, Confusions& into) {
    const std::u32string a = Normalised(truth, false), b = Normalised(read, false);
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j)
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1,
                                d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    for (size_t i = a.size(), j = b.size(); i > 0 || j > 0;) {
        if (i > 0 && j > 0 && d[i][j] == d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)) {
            if (a[i - 1] != b[j - 1]) ++into[{a.substr(i - 1, 1), b.substr(j - 1, 1)}];
            --i, --j;
        } else if (i > 0 && d[i][j] == d[i - 1][j] + 1) {
            ++into[{a.substr(i - 1, 1), U""}];
            --i;
        } else {
            ++into[{U"", b.substr(j - 1, 1)}];
            --j;
        }
    }
}

// A character in UTF-8, as the rest of the report is, or "(none)".
std::string Shown(const std::u32string& c) {
    if (c.empty()) return "(none)";
    const uint32_t code = c[0];
    std::string out;
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
    return out;
}

void PrintConfusions(const Confusions& confusions, size_t most) {
    std::vector<std::pair<int32_t, std::pair<std::u32string, std::u32string>>> sorted;
    for (const auto& [pair, count] : confusions) sorted.push_back({count, pair});
    std::sort(sorted.begin(), sorted.end(), [](const auto& x, const auto& y) {
        return x.first != y.first ? x.first > y.first : x.second < y.second;
    });
    std::printf("\nzunrx confusions, all pages (truth -> read: count):\n");
    for (size_t k = 0; k < sorted.size() && k < most; ++k)
        std::printf("  %s -> %s: %d\n", Shown(sorted[k].second.first).c_str(),
                    Shown(sorted[k].second.second).c_str(), sorted[k].first);
}

// ---- Ceiling: the pages read with every piece of ink labelled from the known layout ----
//
// The recognition takes every 8-connected piece of ink for a character, puts the pieces in its
// reading order and joins them into strings, all before and whatever the classifier says. With
// --ceiling each page is also read with a perfect classifier: the conversion runs here, through
// RasterEdit as read-text.scr runs it (the same space size, most spaces, size limits, search
// orientations and shipped classifier), but without splitting touching characters and with every
// piece asked about and named from the characters that drew it; the shipped word check then
// runs on the strings as in read-text.scr. What the pages still lose is what the segmentation,
// the string building and the pattern grid make wrong whatever the classifier does. The names:
// "pieces": each piece named as well as a piece can be: the largest piece of a character by the
//   character (the stem of i and j as i and j, the plus of the plus-minus sign as +, a colon's
//   dot as a point, pieces that are the same shape being the same character), every other piece
//   by what it is (a bar as a hyphen, else a point), a piece drawn by several characters that
//   touch by them all, left to right.
// "grid": as "pieces", and what the size-free pattern grid cannot tell apart read as the
//   classifier must read it: c o s v w x z as their capitals, l as I, the degree sign as an O.
namespace ceiling {

constexpr int32_t kTileSide = 32;  // the segmentation scans the picture tile by tile
constexpr double kSpaceSize = 0.7, kMinSizeInches = 0.005, kMaxSizeInches = 0.4;
constexpr int32_t kMaxSpaces = 1, kLowSimilarity = 94;
constexpr double kBarShare = 2;  // a piece this many times as wide as high is a bar

struct Piece {
    int64_t found = 0;  // where the segmentation's scan meets it first
    int32_t xmin = 1 << 30, xmax = -1, ymin = 1 << 30, ymax = -1;
    int32_t pixels = 0;
    std::vector<int32_t> owners;  // the characters that drew it, in the text's order
    std::string label;
};

// The pieces of ink, in the order the segmentation finds them: tile rows from the top, the
// tiles of a row from the left, within a tile its rows and columns.
std::vector<Piece> PiecesOf(const Page& page, const std::vector<int32_t>& owner) {
    std::vector<int32_t> pieceOf(size_t(page.width) * page.height, -1);
    std::vector<Piece> pieces;
    const int64_t tilesAcross = (page.width + kTileSide - 1) / kTileSide;
    std::vector<std::pair<int32_t, int32_t>> pending;
    for (int32_t y0 = 0; y0 < page.height; ++y0)
        for (int32_t x0 = 0; x0 < page.width; ++x0) {
            if (!page.At(x0, y0) || pieceOf[size_t(y0) * page.width + x0] >= 0) continue;
            Piece piece;
            piece.found = INT64_MAX;
            pending = {{x0, y0}};
            pieceOf[size_t(y0) * page.width + x0] = int32_t(pieces.size());
            while (!pending.empty()) {
                const auto [x, y] = pending.back();
                pending.pop_back();
                const int64_t found =
                    ((y / kTileSide) * tilesAcross + x / kTileSide) * kTileSide * kTileSide +
                    (y % kTileSide) * kTileSide + x % kTileSide;
                piece.found = std::min(piece.found, found);
                piece.xmin = std::min(piece.xmin, x), piece.xmax = std::max(piece.xmax, x);
                piece.ymin = std::min(piece.ymin, y), piece.ymax = std::max(piece.ymax, y);
                ++piece.pixels;
                const int32_t by = owner[size_t(y) * page.width + x];
                if (by >= 0) piece.owners.push_back(by);
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        const int32_t nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= page.width || ny >= page.height ||
                            !page.At(nx, ny) || pieceOf[size_t(ny) * page.width + nx] >= 0)
                            continue;
                        pieceOf[size_t(ny) * page.width + nx] = int32_t(pieces.size());
                        pending.push_back({nx, ny});
                    }
            }
            std::sort(piece.owners.begin(), piece.owners.end());
            piece.owners.erase(std::unique(piece.owners.begin(), piece.owners.end()),
                               piece.owners.end());
            pieces.push_back(std::move(piece));
        }
    std::sort(pieces.begin(), pieces.end(),
              [](const Piece& a, const Piece& b) { return a.found < b.found; });
    return pieces;
}

// The name of a character's largest piece; `grid` reads it as the size-free grid must.
char MainName(char c, bool grid) {
    const auto byte = static_cast<unsigned char>(c);
    if (grid && std::strchr("cosvwxz", c)) return char(c - 32);
    if (grid && c == 'l') return 'I';
    if (grid && byte == kDegree) return 'O';
    if (byte == kPlusMinus) return '+';
    switch (c) {
        case ':':
            return '.';
        case ';':
            return ',';
        case '"':
            return '\'';
        case '=':
            return '-';
        default:
            return c;
    }
}

void NamePieces(std::vector<Piece>& pieces, const std::string& truth, bool grid) {
    std::map<int32_t, size_t> largest;  // of each character's pieces drawn by it alone
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        if (p.owners.size() != 1) continue;
        const auto found = largest.find(p.owners[0]);
        if (found == largest.end() || pieces[found->second].pixels < p.pixels)
            largest[p.owners[0]] = i;
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        Piece& p = pieces[i];
        p.label.clear();
        if (p.owners.size() == 1 && largest[p.owners[0]] != i) {
            const int32_t w = p.xmax - p.xmin + 1, h = p.ymax - p.ymin + 1;
            p.label = w >= kBarShare * h ? "-" : ".";
            continue;
        }
        for (int32_t o : p.owners)
            if (p.label.size() < 8 && truth[size_t(o)] != ' ' && truth[size_t(o)] != '\n')
                p.label += MainName(truth[size_t(o)], grid);
        if (p.label.empty()) p.label = "?";
    }
}

// The engine's set-up for the conversions of the ceiling: the shipped classifier searched upright
// and turned a quarter, the shipped word list and costs.
bool SetUp() {
    static int32_t ready = -1;
    if (ready >= 0) return ready == 1;
    ready = 0;
    reditICROpen open;
    open.fileName = ZUN_BENCH_CLASSIFIER;
    int16_t orientations[] = {0, 90};
    reditICRInit init;
    init.orientations = orientations;
    init.numOfOrients = 2;
    const std::string support = fs::path(ZUN_BENCH_CLASSIFIER).parent_path().string();
    std::string words = support + "/zunrx.words", costs = support + "/zunrx.costs";
    char* names[] = {words.data()};
    int32_t flags[] = {0};
    reditTextWordInit wordInit;
    wordInit.dictCount = 1;
    wordInit.dictNameList = names;
    wordInit.errorFlagList = flags;
    wordInit.trainIndex = -1;
    wordInit.simFileName = costs.c_str();
    if (RasterEdit(REDIT_TEXT_ICR_OPEN, &open) != 0 ||
        RasterEdit(REDIT_TEXT_ICR_INIT, &init) != 0 ||
        RasterEdit(REDIT_TEXT_WORD_INIT, &wordInit) != 0)
        return false;
    ready = 1;
    return true;
}

bool LoadPage(const Page& page) {
    zun::kestrix::ResetSession();
    reditCurRastLayer layer;
    layer.layer = 0;
    reditCreate create;
    create.width = page.width;
    create.height = page.height;
    create.rowDpi = create.columnDpi = int32_t(page.dpi);
    if (RasterEdit(REDIT_SET_CUR_RAST_LAYER, &layer) != 0 || RasterEdit(REDIT_CREATE, &create) != 0)
        return false;
    std::vector<uint32_t> words(size_t(page.width + 31) / 32);
    auto* bytes = reinterpret_cast<uint8_t*>(words.data());  // leftmost pixel: top bit of byte 0
    for (int32_t y = 0; y < page.height; ++y) {
        std::fill(words.begin(), words.end(), 0u);
        for (int32_t x = 0; x < page.width; ++x)
            if (page.At(x, y)) bytes[x / 8] |= uint8_t(0x80u >> (x % 8));
        reditRow row;
        row.row = y;
        row.words = words.data();
        if (RasterEdit(REDIT_PUT_ROW, &row) != 0) return false;
    }
    RasterEdit(REDIT_PICK_SELECT, nullptr);
    RasterEdit(REDIT_ADD, nullptr);
    reditWindow window;
    window.extents = {0, 0, double(page.width - 1), double(page.height - 1)};
    return RasterEdit(REDIT_WINDOW, &window) == 0;
}

// The conversion's questions, one for each piece within the size limits, in the order found.
struct Asking {
    std::vector<const Piece*> asked;
    size_t next = 0;
    std::vector<std::pair<std::string, gPoint>> strings;  // upright
};
Asking gAsking;

int32_t Answer(int32_t, char* label, int32_t length, double*, double* orientation, int32_t,
               zun::recognition::DisplayFn, zun::recognition::DisplayFn, int32_t* train) {
    if (gAsking.next >= gAsking.asked.size()) return 0;
    const std::string& name = gAsking.asked[gAsking.next++]->label;
    std::memset(label, 0, size_t(length));
    std::memcpy(label, name.data(), std::min(size_t(length), name.size()));
    *orientation = 0;
    *train = 0;
    return 1;
}

int32_t Strings(int32_t count, char** strings, double*, gPoint* positions, int32_t orientation,
                int32_t) {
    if (orientation == 0)
        for (int32_t i = 0; i < count; ++i) gAsking.strings.push_back({strings[i], positions[i]});
    return 1;
}

// The word check of read-text.scr: each word of a string of more than one character becomes the
// word list's nearest word when that is alike enough.
std::string CheckWords(const std::string& text) {
    if (text.size() == 1 && text != "?") return text;
    std::string out, word;
    const auto flush = [&] {
        if (word.empty()) return;
        std::string corrected;
        const int32_t similarity = zun::recognition::CorrectWord(word, &corrected);
        out += similarity >= kLowSimilarity ? corrected : word;
        word.clear();
    };
    for (char c : text) {
        if (c != ' ') {
            word += c;
            continue;
        }
        flush();
        out += c;
    }
    flush();
    return out;
}

// The page's texts as the conversion joins the named pieces, or nullopt when it failed.
std::optional<std::string> Read(const Page& page, const std::vector<Piece>& pieces) {
    if (!SetUp() || !LoadPage(page)) return std::nullopt;
    const int32_t least = int32_t(kMinSizeInches * page.dpi);
    const int32_t most = int32_t(kMaxSizeInches * page.dpi);
    gAsking = {};
    for (const Piece& p : pieces) {
        const int32_t d = std::max(p.xmax - p.xmin, p.ymax - p.ymin);
        if (d >= least && d <= most) gAsking.asked.push_back(&p);
    }
    reditTextConvert convert;
    convert.spacesize = kSpaceSize;
    convert.maxSpaces = kMaxSpaces;
    convert.minCharSize = least;
    convert.maxCharSize = most;
    convert.recogthresh = 100;
    convert.callback = Strings;
    convert.ptrVerifyFunction = Answer;
    if (RasterEdit(REDIT_CONVERT_TEXT, &convert) != 0 || gAsking.next != gAsking.asked.size())
        return std::nullopt;
    std::vector<PlacedText> texts;
    for (const auto& [text, at] : gAsking.strings)
        texts.push_back({at.x / page.dpi, -at.y / page.dpi, CheckWords(text)});
    return InReadingOrder(texts);
}

}  // namespace ceiling

// Pages read by one engine: scores and seconds summed.
struct Tally {
    double score = 0, sizeBlind = 0, seconds = 0;
    int32_t pages = 0, failed = 0;
    void Add(const std::string& truth, const std::string& read, double t) {
        if (t < 0) {
            ++failed;
            return;
        }
        score += Score(truth, read, false), sizeBlind += Score(truth, read, true);
        seconds += t, ++pages;
    }
    void Add(const Tally& other) {
        score += other.score, sizeBlind += other.sizeBlind, seconds += other.seconds;
        pages += other.pages, failed += other.failed;
    }
};

constexpr const char* kEngines[] = {"zunrx", "tesseract", "ocrad", "pieces", "grid"};
using Tallies = std::map<std::string, Tally>;  // by engine

void PrintRow(const std::string& label, const Tallies& tallies) {
    for (const char* engine : kEngines) {
        const auto found = tallies.find(engine);
        if (found == tallies.end()) continue;
        const Tally& t = found->second;
        if (t.pages == 0) {
            std::printf("%-52s %-9s %8s %8s %8s  0 (%d failed)\n", label.c_str(), engine, "-", "-",
                        "-", t.failed);
            continue;
        }
        std::printf("%-52s %-9s %8.2f %8.2f %8.2f  %d\n", label.c_str(), engine,
                    100 * t.score / t.pages, 100 * t.sizeBlind / t.pages, t.seconds / t.pages,
                    t.pages);
    }
}

// The page read with every piece named from the layout, both ways (see the ceiling above).
void ReadCeilings(const Page& page, const std::vector<int32_t>& owners, const std::string& truth,
                  const fs::path& out, const std::string& stem, Tallies& tallies) {
    std::vector<ceiling::Piece> pieces = ceiling::PiecesOf(page, owners);
    for (const bool grid : {false, true}) {
        const char* name = grid ? "grid" : "pieces";
        ceiling::NamePieces(pieces, truth, grid);
        const std::optional<std::string> read = ceiling::Read(page, pieces);
        tallies[name].Add(truth, read.value_or(""), read ? 0 : -1);
        if (read) std::ofstream(out / (stem + "." + name + ".txt")) << *read;
    }
}

// The page read by every engine, each tally told its result; with `owners` (the ceiling), by ours
// and by the ceiling's two namings instead of the other programs.
void ReadPage(const Page& page, const std::string& truth, const fs::path& out,
              const std::string& stem, Tallies& tallies, Confusions& confusions,
              const std::vector<int32_t>* owners) {
    imagetest::WorkFolder folder("read-text-bench");
    imagetest::WriteTiff(page, folder / "page.tif");
    fs::copy_file(ZUN_BENCH_CLASSIFIER, folder / "zunrx.icr");
    const auto start = std::chrono::steady_clock::now();
    const auto run =
        folder.RunFile(ZUN_BENCH_EXAMPLES "/read-text.scr",
                       {(folder / "page.tif").string(), (folder / "out.dxf").string()});
    const double ours =
        run.exitStatus == 0
            ? std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
            : -1;
    const std::string read = TextsOfDxf(folder / "out.dxf");
    tallies["zunrx"].Add(truth, read, ours);
    if (ours >= 0) AddConfusions(truth, read, confusions);
    if (ours < 0) {  // what the host said, and the page, for a look at the failure
        std::ofstream(out / (stem + ".zunrx.log")) << run.output;
        fs::copy_file(folder / "page.tif", out / (stem + ".tif"),
                      fs::copy_options::overwrite_existing);
    }
    std::ofstream(out / (stem + ".truth.txt")) << truth;
    std::ofstream(out / (stem + ".zunrx.txt")) << read;
    if (fs::exists(folder / "out.dxf"))
        fs::copy_file(folder / "out.dxf", out / (stem + ".zunrx.dxf"),
                      fs::copy_options::overwrite_existing);
    if (owners) {
        ReadCeilings(page, *owners, truth, out, stem, tallies);
        return;
    }
    const double tess = Run({"tesseract", (folder / "page.tif").string(), "-", "--psm", "6"},
                            folder / "tesseract.txt");
    tallies["tesseract"].Add(truth, Slurp(folder / "tesseract.txt"), tess);
    fs::copy_file(folder / "tesseract.txt", out / (stem + ".tesseract.txt"),
                  fs::copy_options::overwrite_existing);
    // ocrad only when it is there: a program that cannot start costs nothing.
    WritePbm(page, folder / "page.pbm");
    const double ocrad = Run({"ocrad", (folder / "page.pbm").string()}, folder / "ocrad.txt");
    if (ocrad >= 0) {
        tallies["ocrad"].Add(truth, Slurp(folder / "ocrad.txt"), ocrad);
        fs::copy_file(folder / "ocrad.txt", out / (stem + ".ocrad.txt"),
                      fs::copy_options::overwrite_existing);
    }
}

// ---- Speed: a notes page and a prose page, read by ours and by tesseract in turn ----

constexpr int32_t kSpeedRuns = 5;
constexpr int32_t kSpeedDpi = 300;
constexpr int32_t kNotesLines = 28;
constexpr size_t kProseLines = 42;
constexpr int32_t kProsePoints = 10;
constexpr size_t kProseLineLength = 80;

// Sentences of 6 to 14 lower-case words, each ended by a full stop, running on from line to line.
std::vector<std::string> ProseLines(std::mt19937& random) {
    std::vector<std::string> lines(1);
    for (int32_t left = 0;;) {
        if (left == 0) left = 6 + int32_t(random() % 9);
        std::string word = Pick(LowerCaseWords(), random);
        if (--left == 0) word += ".";
        if (!lines.back().empty() && lines.back().size() + 1 + word.size() > kProseLineLength) {
            if (lines.size() == kProseLines) break;
            lines.emplace_back();
        }
        lines.back() += (lines.back().empty() ? "" : " ") + word;
    }
    return lines;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One page read by ours and then by tesseract, kSpeedRuns times over; prints the medians of the
// whole processes and the shares read right. Every run of ours must write the first run's
// drawing byte for byte. The page and that drawing are left in `out`.
void TimePage(const std::string& name, const Page& page, const std::string& truth,
              const fs::path& out) {
    imagetest::WorkFolder folder("read-text-speed");
    imagetest::WriteTiff(page, folder / "page.tif");
    fs::copy_file(ZUN_BENCH_CLASSIFIER, folder / "zunrx.icr");
    fs::copy_file(folder / "page.tif", out / (name + ".tif"), fs::copy_options::overwrite_existing);
    std::vector<double> ours, theirs;
    std::string drawing, read;
    bool same = true;
    for (int32_t i = 0; i < kSpeedRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto run =
            folder.RunFile(ZUN_BENCH_EXAMPLES "/read-text.scr",
                           {(folder / "page.tif").string(), (folder / "out.dxf").string()});
        if (run.exitStatus != 0) {
            std::printf("speed %s: read-text.scr failed\n", name.c_str());
            return;
        }
        ours.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        const std::string dxf = Slurp(folder / "out.dxf");
        if (i == 0) {
            drawing = dxf;
            read = TextsOfDxf(folder / "out.dxf");
            fs::copy_file(folder / "out.dxf", out / (name + ".zunrx.dxf"),
                          fs::copy_options::overwrite_existing);
        }
        same = same && dxf == drawing;
        const double t = Run({"tesseract", (folder / "page.tif").string(), "-", "--psm", "6"},
                             folder / "tesseract.txt");
        if (t < 0) {
            std::printf("speed %s: tesseract failed\n", name.c_str());
            return;
        }
        theirs.push_back(t);
    }
    const std::string tesseract = Slurp(folder / "tesseract.txt");
    std::printf(
        "speed %-10s %5zu characters  zunrx %7.3f s %6.2f %%  tesseract %7.3f s %6.2f %%%s\n",
        name.c_str(), Normalised(truth, false).size(), Median(ours),
        100 * Score(truth, read, false), Median(theirs), 100 * Score(truth, tesseract, false),
        same ? "" : "  (runs of ours differ)");
    std::fflush(stdout);
}

// The notes page alternates lines of dimension notes and lines of numbers, each line at its own
// size; the prose page is lower-case sentences at one size. Both in DejaVu Sans at 300 dpi.
int SpeedPages(const fs::path& out) {
    const Face face{"DejaVu Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", true};
    if (!fs::exists(face.path)) {
        std::printf("skipped: %s is not installed\n", face.path.c_str());
        return 0;
    }
    constexpr uint32_t kSeed = 2025;
    std::mt19937 random(kSeed);
    std::vector<std::string> notes;
    for (int32_t l = 0; l < kNotesLines; ++l)
        notes.push_back(Line(l % 2 ? Kind::kNumbers : Kind::kDimensions, random));
    const std::vector<std::string> prose = ProseLines(random);
    const auto joined = [](const std::vector<std::string>& lines) {
        std::string all;
        for (const std::string& l : lines) all += l + "\n";
        return all;
    };
    TimePage("notes", Render(face, notes, kSpeedDpi, kSeed), joined(notes), out);
    TimePage("prose", Render(face, prose, kSpeedDpi, kSeed, kProsePoints), joined(prose), out);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool speed = argc > 1 && std::string(argv[1]) == "--speed";
    const bool ceiling = argc > 1 && std::string(argv[1]) == "--ceiling";
    const int32_t folderArg = speed || ceiling ? 2 : 1;
    const fs::path out = argc > folderArg ? fs::path(argv[folderArg])
                                          : fs::temp_directory_path() / "read-text-bench";
    fs::create_directories(out);
    if (speed) return SpeedPages(out);
    const std::string fonts = "/usr/share/fonts/";
    // The trained faces are among those tools/train-classifier is given; the others are faces of
    // the same packages that its training leaves out.
    std::vector<Face> faces = {
        {"DejaVu Sans", fonts + "truetype/dejavu/DejaVuSans.ttf", true},
        {"DejaVu Serif", fonts + "truetype/dejavu/DejaVuSerif.ttf", true},
        {"Nimbus Sans", fonts + "opentype/urw-base35/NimbusSans-Regular.otf", true},
        {"Nimbus Roman", fonts + "opentype/urw-base35/NimbusRoman-Regular.otf", true},
        {"FreeMono", fonts + "truetype/freefont/FreeMono.ttf", true},
        {"stroke font", ZUN_BENCH_STROKE_FONT, true, true},
        {"Liberation Sans", fonts + "truetype/liberation/LiberationSans-Regular.ttf"},
        {"Liberation Serif", fonts + "truetype/liberation/LiberationSerif-Regular.ttf"},
        {"Liberation Mono", fonts + "truetype/liberation/LiberationMono-Regular.ttf"},
        {"URW Bookman Light", fonts + "opentype/urw-base35/URWBookman-Light.otf"},
        {"DejaVu Sans Condensed Bold", fonts + "truetype/dejavu/DejaVuSansCondensed-Bold.ttf"}};
    if (const char* untrained = std::getenv("ZUN_BENCH_UNTRAINED_SHX");
        untrained && fs::exists(untrained))
        faces.push_back({"untrained stroke font", untrained, false, true});
    // ZUN_BENCH_FACES, a list of face names parted by commas, keeps only those faces.
    const char* only = std::getenv("ZUN_BENCH_FACES");
    // A face that is not installed is left out, and said so.
    std::erase_if(faces, [only](const Face& f) {
        if (only && ("," + std::string(only) + ",").find("," + f.name + ",") == std::string::npos)
            return true;
        if (fs::exists(f.path)) return false;
        std::fprintf(stderr, "read_text_accuracy: %s is not installed\n", f.path.c_str());
        return true;
    });
    std::map<std::string, Tallies> groups;  // by summary line
    Confusions confusions;
    std::printf("%-52s %-9s %8s %8s %8s  %s\n", "face, kind, dpi", "engine", "right %", "alike %",
                "s/page", "pages");
    for (size_t f = 0; f < faces.size(); ++f) {
        Face& face = faces[f];
        if (!face.stroke) {
            FT_Library library = nullptr;
            FT_Face ft = nullptr;
            if (!FT_Init_FreeType(&library) && !FT_New_Face(library, face.path.c_str(), 0, &ft)) {
                face.capShare = CapShare(ft);
                FT_Done_Face(ft);
            }
            if (library) FT_Done_FreeType(library);
        }
        for (Kind kind : kKinds)
            for (int32_t dpi : kResolutions) {
                const uint32_t seed = uint32_t(7919 * (f + 1) + 131 * int32_t(kind) + dpi);
                std::mt19937 random(seed);
                std::string truth;
                std::vector<std::string> lines;
                for (int32_t l = 0; l < kLines; ++l) lines.push_back(Line(kind, random));
                for (const std::string& l : lines) truth += l + "\n";
                const std::string stem = "face" + std::to_string(f) + "-" +
                                         std::to_string(int32_t(kind)) + "-" + std::to_string(dpi);
                Tallies tallies;
                std::vector<int32_t> owners;
                const Page page = Render(face, lines, dpi, seed, 0, &owners);
                ReadPage(page, truth, out, stem, tallies, confusions, ceiling ? &owners : nullptr);
                PrintRow(face.name + (face.trained ? "" : " (untrained)") + ", " + KindName(kind) +
                             ", " + std::to_string(dpi),
                         tallies);
                std::fflush(stdout);
                const auto into = [&](const std::string& group) {
                    for (const auto& [engine, t] : tallies) groups[group][engine].Add(t);
                };
                into(face.trained ? "summary (a) trained faces" : "summary (b) untrained faces");
                if (face.trained) into(std::string("summary (c) ") + KindName(kind));
                into("summary (d) " + std::to_string(dpi) + " dpi");
                into("summary all pages");
            }
    }
    for (const auto& [group, tallies] : groups) PrintRow(group, tallies);
    PrintConfusions(confusions, kConfusionsShown);
    return 0;
}
