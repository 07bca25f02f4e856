// Writes the stroke font "simplex.shx" from the Hershey Roman simplex glyphs (a .jhf file).
//
// The output is a shapes file of version 1.0: a 24-byte header line, the first and last shape
// number, the index (shape number and definition length per shape) and the definitions. Shape 0
// names the font and its origin and carries the metrics: 21 units above the baseline (the cap
// height of the Hershey glyphs) and 7 below. Shapes 32 to 126 are the printable ASCII
// characters; 127, 128 and 129 are the degree, plus-minus and diameter signs, which a version 1.0
// font holds at those numbers.
//
// A Hershey glyph is a left and a right bound followed by vertices, each a pair of characters
// whose offset from 'R' is the coordinate; y grows downwards and the baseline is at y = 9. A
// vertex " R" lifts the pen. Each stroke becomes a pen-up move to its start (code 8) and a run of
// pen-down moves (code 9, ended by the pair 0, 0); the glyph ends with a pen-up move to its
// advance. All moves are in whole font units, so the offsets fit the signed bytes.
//
// The Hershey Fonts were originally created by Dr. A. V. Hershey while working at the U. S.
// National Bureau of Standards. The format of the font data read here was originally created by
// James Hurt, Cognition, Inc., 900 Technology Park Drive, Billerica, MA 01821.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kFirstCharacter = 32;
constexpr int32_t kLastCharacter = 126;
constexpr int32_t kDegreeShape = 127;
constexpr int32_t kPlusMinusShape = 128;
constexpr int32_t kDiameterShape = 129;
constexpr int32_t kAbove = 21;
constexpr int32_t kBelow = 7;
constexpr int32_t kBaseline = 9;  // Hershey y of the baseline

constexpr uint8_t kEnd = 0;
constexpr uint8_t kPenDown = 1;
constexpr uint8_t kPenUp = 2;
constexpr uint8_t kMove = 8;
constexpr uint8_t kMoves = 9;
constexpr uint8_t kOctantArc = 10;

constexpr const char* kHeaderLine = "AutoCAD-86 shapes 1.0\r\n\x1a";
constexpr const char* kFontName =
    "Simplex Roman, from the Hershey Fonts. The Hershey Fonts were originally created by Dr. "
    "A. V. Hershey while working at the U. S. National Bureau of Standards. The format of the "
    "font data was originally created by James Hurt, Cognition, Inc., 900 Technology Park "
    "Drive, Billerica, MA 01821.";

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

// One glyph in font units, y upward, x from the glyph's left bound.
struct Glyph {
    int32_t advance = 0;
    std::vector<std::vector<Point>> strokes;
    struct Circle {
        Point centre;
        int32_t radius = 0;
    };
    std::vector<Circle> circles;
};

// Reads every glyph of a .jhf file; records may wrap over several lines.
bool ReadHersheyGlyphs(const std::string& path, std::vector<Glyph>& glyphs) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string text, line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text += line;
        text += '\n';
    }
    size_t at = 0;
    auto skip_newlines = [&] {
        while (at < text.size() && text[at] == '\n') ++at;
    };
    while (true) {
        skip_newlines();
        if (at + 8 > text.size()) break;
        int32_t count = 0;
        for (size_t i = at + 5; i < at + 8; ++i) {
            if (text[i] == ' ') continue;
            if (text[i] < '0' || text[i] > '9') return false;
            count = count * 10 + (text[i] - '0');
        }
        at += 8;
        std::vector<Point> vertices;
        std::vector<bool> lifts;
        for (int32_t i = 0; i < count; ++i) {
            std::string pair;
            while (pair.size() < 2 && at < text.size()) {
                if (text[at] != '\n') pair += text[at];
                ++at;
            }
            if (pair.size() < 2) return false;
            lifts.push_back(pair == " R");
            vertices.push_back({pair[0] - 'R', pair[1] - 'R'});
        }
        if (vertices.empty()) return false;
        Glyph glyph;
        const int32_t left = vertices[0].x;
        glyph.advance = vertices[0].y - left;
        std::vector<Point> stroke;
        for (size_t i = 1; i < vertices.size(); ++i) {
            if (lifts[i]) {
                if (!stroke.empty()) glyph.strokes.push_back(stroke);
                stroke.clear();
                continue;
            }
            stroke.push_back({vertices[i].x - left, kBaseline - vertices[i].y});
        }
        if (!stroke.empty()) glyph.strokes.push_back(stroke);
        glyphs.push_back(glyph);
    }
    return true;
}

void AppendMove(std::vector<uint8_t>& bytes, int32_t dx, int32_t dy) {
    bytes.push_back(kMove);
    bytes.push_back(static_cast<uint8_t>(static_cast<int8_t>(dx)));
    bytes.push_back(static_cast<uint8_t>(static_cast<int8_t>(dy)));
}

// The definition bytes of a glyph, after its (empty) name.
std::vector<uint8_t> EncodeGlyph(const Glyph& glyph) {
    std::vector<uint8_t> bytes{0};  // empty name
    Point pen;
    for (const auto& stroke : glyph.strokes) {
        bytes.push_back(kPenUp);
        AppendMove(bytes, stroke[0].x - pen.x, stroke[0].y - pen.y);
        pen = stroke[0];
        bytes.push_back(kPenDown);
        if (stroke.size() == 1) continue;
        bytes.push_back(kMoves);
        for (size_t i = 1; i < stroke.size(); ++i) {
            const int32_t dx = stroke[i].x - pen.x, dy = stroke[i].y - pen.y;
            if (dx == 0 && dy == 0) continue;
            bytes.push_back(static_cast<uint8_t>(static_cast<int8_t>(dx)));
            bytes.push_back(static_cast<uint8_t>(static_cast<int8_t>(dy)));
            pen = stroke[i];
        }
        bytes.push_back(0);
        bytes.push_back(0);
    }
    for (const auto& circle : glyph.circles) {
        // A full octant circle starts at its rightmost point.
        bytes.push_back(kPenUp);
        const Point start{circle.centre.x + circle.radius, circle.centre.y};
        AppendMove(bytes, start.x - pen.x, start.y - pen.y);
        pen = start;
        bytes.push_back(kPenDown);
        bytes.push_back(kOctantArc);
        bytes.push_back(static_cast<uint8_t>(circle.radius));
        bytes.push_back(0);  // start octant 0, count 0: the whole circle
    }
    bytes.push_back(kPenUp);
    AppendMove(bytes, glyph.advance - pen.x, -pen.y);
    bytes.push_back(kEnd);
    return bytes;
}

std::vector<uint8_t> EncodeFontInformation() {
    std::vector<uint8_t> bytes(kFontName, kFontName + std::char_traits<char>::length(kFontName));
    bytes.push_back(0);
    bytes.push_back(kAbove);
    bytes.push_back(kBelow);
    bytes.push_back(0);  // modes: horizontal only
    bytes.push_back(kEnd);
    return bytes;
}

// The three signs that the Hershey simplex set lacks, drawn in its proportions.
Glyph DegreeSign() {
    Glyph glyph;
    glyph.advance = 14;
    glyph.circles.push_back({{7, 18}, 3});
    return glyph;
}

Glyph PlusMinusSign() {
    Glyph glyph;
    glyph.advance = 26;
    glyph.strokes.push_back({{13, 6}, {13, 20}});
    glyph.strokes.push_back({{6, 13}, {20, 13}});
    glyph.strokes.push_back({{6, 1}, {20, 1}});
    return glyph;
}

Glyph DiameterSign() {
    Glyph glyph;
    glyph.advance = 22;
    glyph.circles.push_back({{11, 7}, 7});
    glyph.strokes.push_back({{3, -1}, {19, 15}});
    return glyph;
}

void PutShort(std::vector<uint8_t>& out, int32_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xff));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xff));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make-stroke-font ROMAN-SIMPLEX.jhf OUTPUT.shx\n";
        return 2;
    }
    std::vector<Glyph> glyphs;
    constexpr size_t kNeeded = kLastCharacter - kFirstCharacter + 1;
    if (!ReadHersheyGlyphs(argv[1], glyphs) || glyphs.size() < kNeeded) {
        std::cerr << "make-stroke-font: cannot read the glyphs of " << argv[1] << "\n";
        return 1;
    }
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> shapes;
    shapes.push_back({0, EncodeFontInformation()});
    for (int32_t code = kFirstCharacter; code <= kLastCharacter; ++code)
        shapes.push_back({code, EncodeGlyph(glyphs[code - kFirstCharacter])});
    shapes.push_back({kDegreeShape, EncodeGlyph(DegreeSign())});
    shapes.push_back({kPlusMinusShape, EncodeGlyph(PlusMinusSign())});
    shapes.push_back({kDiameterShape, EncodeGlyph(DiameterSign())});

    std::vector<uint8_t> out(kHeaderLine, kHeaderLine + 24);
    PutShort(out, kFirstCharacter);
    PutShort(out, kDiameterShape);
    PutShort(out, static_cast<int32_t>(shapes.size()));
    for (const auto& [number, bytes] : shapes) {
        PutShort(out, number);
        PutShort(out, static_cast<int32_t>(bytes.size()));
    }
    for (const auto& shape : shapes)
        out.insert(out.end(), shape.second.begin(), shape.second.end());

    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    file.close();
    if (!file) {
        std::cerr << "make-stroke-font: cannot write " << argv[2] << "\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
