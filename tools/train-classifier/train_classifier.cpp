// train-classifier CLASSIFIER REFERENCES FACE...
//
// Makes the classifier that ships with the system and the reference patterns that split touching
// characters. Every capital and digit of each face is rendered at several sizes (capitals 0.07 to
// 0.2 inch high at 300 dpi) and pen weights, upright and turned a quarter counter-clockwise, into a
// picture of its own: a TrueType face through FreeType, a stroke font (a face named *.shx) by
// drawing its strokes with round pens of several widths; the character is picked and converted
// through RasterEdit with a classifier in training, and the verify callback names it and asks for
// it to be trained, exactly as a user teaches the system. The reference file holds each character
// of every face once, at a middle size, as rows of '*': the splitting of touching characters cuts
// where one reference ends and the next begins, and a face without references of its own is often
// cut inside its characters.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "rasterize/shx_font.h"
#include "rasterize/shx_shape.h"
#include "rasterize/shx_text.h"
#include "toolkit/kestrix/edit/edit_state.h"
#include "toolkit/kestrix/edit/raster_edit.h"
#include "toolkit/recognition/recognition.h"

namespace {

using zun::recognition::DisplayFn;

constexpr const char* kCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Pixel heights of the em: capitals 22 to 60 pixels high, evenly spaced.
constexpr int32_t kSizes[] = {30, 37, 45, 52, 60, 67, 75, 82};
constexpr int32_t kPens[] = {0, 1, 2};                  // extra pixels of ink around each stroke
constexpr int32_t kStrokeHeights[] = {22, 30, 38, 46};  // cap heights of the stroke font
constexpr double kStrokePens[] = {2.0, 3.5};            // pen widths in pixels
constexpr double kArcStep = 0.2;                        // radians per chord of an arc
constexpr int32_t kMargin = 12;
constexpr int32_t kReferenceSize = 60;          // em of the TrueType references
constexpr int32_t kReferenceStrokeHeight = 44;  // cap height of the stroke-font references
constexpr double kReferenceStrokePen = 4.0;
constexpr int32_t kTurned = 90;

struct Bitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> ink;
    uint8_t at(int32_t x, int32_t y) const { return ink[size_t(y) * width + x]; }
    uint8_t& at(int32_t x, int32_t y) { return ink[size_t(y) * width + x]; }
};

// The character rendered at `pixels`, thresholded at half grey, thickened by `pen`.
bool Render(FT_Face face, char c, int32_t pixels, int32_t pen, Bitmap* out) {
    if (FT_Set_Pixel_Sizes(face, 0, pixels) || FT_Load_Char(face, c, FT_LOAD_RENDER)) return false;
    const FT_Bitmap& b = face->glyph->bitmap;
    Bitmap g;
    g.width = int32_t(b.width) + 2 * pen;
    g.height = int32_t(b.rows) + 2 * pen;
    g.ink.assign(size_t(g.width) * g.height, 0);
    for (int32_t y = 0; y < int32_t(b.rows); ++y)
        for (int32_t x = 0; x < int32_t(b.width); ++x) {
            if (b.buffer[y * b.pitch + x] < 128) continue;
            for (int32_t dy = 0; dy <= 2 * pen; ++dy)
                for (int32_t dx = 0; dx <= 2 * pen; ++dx) g.at(x + dx, y + dy) = 1;
        }
    *out = g;
    return g.width > 0 && g.height > 0;
}

// Collects the strokes of one stroke-font character, arcs cut into chords.
class StrokeCollector : public ShxStrokeSink {
public:
    std::vector<std::pair<gPoint, gPoint>> lines;
    int32_t Line(const gPoint& a, const gPoint& b) override {
        lines.push_back({a, b});
        return kShxShapeDone;
    }
    int32_t Arc(const RasterArc& arc, bool) override {
        double sweep = arc.endangle - arc.stangle;
        if (sweep <= 0) sweep += 2 * M_PI;
        const int32_t chords = std::max(1, int32_t(std::ceil(sweep / kArcStep)));
        const auto at = [&](double t) {
            return gPoint{arc.xcenter + arc.radius * std::cos(t),
                          arc.ycenter + arc.radius * std::sin(t)};
        };
        for (int32_t i = 0; i < chords; ++i)
            lines.push_back(
                {at(arc.stangle + sweep * i / chords), at(arc.stangle + sweep * (i + 1) / chords)});
        return kShxShapeDone;
    }
};

double DistanceToSegment(double x, double y, const gPoint& a, const gPoint& b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    double t = length > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
}

// The character of the stroke font at cap height `pixels`, drawn with a round pen `pen` pixels
// wide: a pixel is ink when its centre lies within half the pen of a stroke.
bool RenderStrokes(char c, int32_t pixels, double pen, Bitmap* out) {
    TextPlacement placement;
    placement.height = pixels;
    StrokeCollector strokes;
    if (DrawShxTextLine(std::string(1, c), "", "simplex", placement, 0, strokes) != 0 ||
        strokes.lines.empty())
        return false;
    double xmin = 1e9, ymin = 1e9, xmax = -1e9, ymax = -1e9;
    for (const auto& [a, b] : strokes.lines)
        for (const gPoint& p : {a, b}) {
            xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
            ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
        }
    const double r = pen / 2;
    Bitmap g;
    g.width = int32_t(std::ceil(xmax - xmin + pen)) + 1;
    g.height = int32_t(std::ceil(ymax - ymin + pen)) + 1;
    g.ink.assign(size_t(g.width) * g.height, 0);
    for (int32_t y = 0; y < g.height; ++y)
        for (int32_t x = 0; x < g.width; ++x) {
            // Picture rows grow downwards, the font's y upwards.
            const double fx = xmin - r + x + 0.5, fy = ymax + r - y - 0.5;
            for (const auto& [a, b] : strokes.lines)
                if (DistanceToSegment(fx, fy, a, b) <= r) {
                    g.at(x, y) = 1;
                    break;
                }
        }
    *out = g;
    return true;
}

bool IsStrokeFont(const std::string& face) {
    return face.size() > 4 && face.compare(face.size() - 4, 4, ".shx") == 0;
}

// Whether the ink is one 8-connected piece, as the recognition will see a single character; thin
// strokes of small renderings may break, and such renderings are not taught.
bool OnePiece(const Bitmap& b) {
    std::vector<uint8_t> seen(b.ink.size(), 0);
    int32_t pieces = 0;
    std::vector<std::pair<int32_t, int32_t>> stack;
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) {
            if (!b.at(x, y) || seen[size_t(y) * b.width + x]) continue;
            if (++pieces > 1) return false;
            stack.push_back({x, y});
            seen[size_t(y) * b.width + x] = 1;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        const int32_t nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= b.width || ny >= b.height) continue;
                        if (!b.at(nx, ny) || seen[size_t(ny) * b.width + nx]) continue;
                        seen[size_t(ny) * b.width + nx] = 1;
                        stack.push_back({nx, ny});
                    }
            }
        }
    return pieces == 1;
}

// Turned a quarter counter-clockwise on the screen.
Bitmap Turn(const Bitmap& b) {
    Bitmap t;
    t.width = b.height;
    t.height = b.width;
    t.ink.assign(b.ink.size(), 0);
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) t.at(y, b.width - 1 - x) = b.at(x, y);
    return t;
}

int32_t Edit(int32_t op, void* packet = nullptr) {
    return RasterEdit(op, packet);
}

// The picture to convert: the character with a white margin around it.
bool LoadPicture(const Bitmap& g) {
    reditCreate create;
    create.width = g.width + 2 * kMargin;
    create.height = g.height + 2 * kMargin;
    create.rowDpi = create.columnDpi = 300;
    zun::kestrix::ResetSession();
    reditCurRastLayer layer;
    layer.layer = 0;
    if (Edit(REDIT_SET_CUR_RAST_LAYER, &layer) != 0 || Edit(REDIT_CREATE, &create) != 0)
        return false;
    const int32_t width = g.width + 2 * kMargin;
    std::vector<uint32_t> words((width + 31) / 32);
    auto* bytes = reinterpret_cast<uint8_t*>(words.data());  // leftmost pixel: top bit of byte 0
    for (int32_t y = 0; y < g.height; ++y) {
        std::fill(words.begin(), words.end(), 0u);
        for (int32_t x = 0; x < g.width; ++x)
            if (g.at(x, y)) bytes[(x + kMargin) / 8] |= uint8_t(0x80u >> ((x + kMargin) % 8));
        reditRow row;
        row.row = y + kMargin;
        row.words = words.data();
        if (Edit(REDIT_PUT_ROW, &row) != 0) return false;
    }
    Edit(REDIT_PICK_SELECT);
    Edit(REDIT_ADD);
    reditWindow window;
    window.extents = {0, 0, create.width - 1, create.height - 1};
    return Edit(REDIT_WINDOW, &window) == 0;
}

// What the teacher answers: the character's name, at the orientation it was drawn.
char gLabel = 0;
int32_t gOrientation = 0;

int32_t Answer(int32_t, char* label, int32_t length, double*, double* orientation, int32_t,
               DisplayFn, DisplayFn, int32_t* train) {
    std::memset(label, 0, size_t(length));
    label[0] = gLabel;
    *orientation = gOrientation;
    *train = 1;
    return 1;
}

int32_t IgnoreStrings(int32_t, char**, double*, gPoint*, int32_t, int32_t) {
    return 1;
}

bool Teach(const Bitmap& g, char c, int32_t orientation) {
    if (!LoadPicture(g)) return false;
    reditTextConvert convert;
    convert.spacesize = 1;
    convert.maxSpaces = 1;
    convert.minCharSize = 1;
    convert.maxCharSize = 1000;
    convert.recogthresh = 100;
    convert.wordhighsim = 100;
    convert.callback = IgnoreStrings;
    convert.ptrVerifyFunction = Answer;
    gLabel = c;
    gOrientation = orientation;
    return Edit(REDIT_CONVERT_TEXT, &convert) == 0;
}

void WriteReference(std::ofstream& out, const Bitmap& g, char c) {
    out << "-\n'" << c << "'\nsize: " << g.height << "\n";
    for (int32_t y = 0; y < g.height && y < 70; ++y) {
        std::string line = "|";
        for (int32_t x = 0; x < g.width && x < 199; ++x) line += g.at(x, y) ? '*' : ' ';
        out << line << "\n";
    }
    out << "\n";
}

// A character's references, upright and turned a quarter: turned text goes through the same
// splitting, and a turned character must find itself among the references, not a chain of others.
void WriteReferences(std::ofstream& out, const Bitmap& g, char c) {
    WriteReference(out, g, c);
    WriteReference(out, Turn(g), c);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: train-classifier CLASSIFIER REFERENCES FACE...\n");
        return 2;
    }
    const char* classifier = argv[1];
    std::ofstream(classifier, std::ios::binary | std::ios::trunc);  // a new, empty classifier
    FT_Library library;
    if (FT_Init_FreeType(&library)) return 1;
    reditICROpen open;
    open.fileName = classifier;
    if (Edit(REDIT_TEXT_ICR_OPEN, &open) != 0) return 1;
    reditICRTrain train;
    train.fileID = open.fileID;
    train.trainOn = 1;
    int16_t upright[] = {0};
    reditICRInit init;
    init.orientations = upright;
    init.numOfOrients = 1;
    if (Edit(REDIT_TEXT_ICR_TRAIN, &train) != 0 || Edit(REDIT_TEXT_ICR_INIT, &init) != 0) return 1;
    std::ofstream references(argv[2], std::ios::binary | std::ios::trunc);
    int32_t taught = 0;
    for (int32_t f = 3; f < argc; ++f) {
        if (IsStrokeFont(argv[f])) {
            const std::string path = argv[f];
            ShxHost().findFile = [path](const std::string& name) {
                return name == "simplex.shx" ? path : std::string();
            };
            for (const char* c = kCharacters; *c; ++c) {
                Bitmap g;
                if (RenderStrokes(*c, kReferenceStrokeHeight, kReferenceStrokePen, &g) &&
                    OnePiece(g))
                    WriteReferences(references, g, *c);
                for (int32_t height : kStrokeHeights)
                    for (double pen : kStrokePens) {
                        if (!RenderStrokes(*c, height, pen, &g) || !OnePiece(g)) continue;
                        if (!Teach(g, *c, 0) || !Teach(Turn(g), *c, kTurned)) {
                            std::fprintf(stderr, "train-classifier: training %c failed\n", *c);
                            return 1;
                        }
                        taught += 2;
                    }
            }
            continue;
        }
        FT_Face face;
        if (FT_New_Face(library, argv[f], 0, &face)) {
            std::fprintf(stderr, "train-classifier: cannot read %s\n", argv[f]);
            return 1;
        }
        for (const char* c = kCharacters; *c; ++c) {
            Bitmap g;
            if (Render(face, *c, kReferenceSize, 0, &g) && OnePiece(g))
                WriteReferences(references, g, *c);
            for (int32_t size : kSizes)
                for (int32_t pen : kPens) {
                    if (!Render(face, *c, size, pen, &g) || !OnePiece(g)) continue;
                    if (!Teach(g, *c, 0) || !Teach(Turn(g), *c, kTurned)) {
                        std::fprintf(stderr, "train-classifier: training %c failed\n", *c);
                        return 1;
                    }
                    taught += 2;
                }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    reditICRSave save;
    save.fileName = classifier;
    save.fileID = open.fileID;
    if (Edit(REDIT_TEXT_ICR_SAVE, &save) != 0 || save.numOfChars != taught || !references) {
        std::fprintf(stderr, "train-classifier: writing failed\n");
        return 1;
    }
    std::printf("train-classifier: %d patterns\n", save.numOfChars);
    return 0;
}
