// Character pictures for training, through FreeType or the stroke font, worn like a scan.
//
// Outline faces are rendered in grey at the em that gives the wanted cap height (the height of
// the face's "H") and thresholded at the wear's grey level. The stroke font is drawn from its
// strokes with a round pen whose width follows the cap height and the wear: a pixel is ink when
// its centre lies within half the pen of a stroke. Then the ink grows by the wear's pixels and a
// share of the edge pixels (ink beside paper, paper beside ink, 4-connected) is flipped.
#include "glyph_samples.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "rasterize/shx_font.h"
#include "rasterize/shx_shape.h"
#include "rasterize/shx_text.h"

namespace trainer {
namespace {

constexpr int32_t kCapProbeEm = 200;      // em at which the cap height of a face is measured
constexpr double kArcStep = 0.2;          // radians per chord of a stroke-font arc
constexpr double kStrokeThinPen = 0.04;   // pen widths of the stroke font in cap heights: at
constexpr double kStrokePenRange = 0.12;  // grey level 255 and the growth down to level 0
constexpr double kSmallestStrokePen = 1.2;
constexpr int32_t kFullGrey = 255;
constexpr unsigned char kDegree = 0xB0, kPlusMinus = 0xB1, kDiameter = 0xD8;  // code page 1252

bool IsStrokeFont(const std::string& path) {
    return path.size() > 4 && path.compare(path.size() - 4, 4, ".shx") == 0;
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

// The stroke font's text for one character: its three signs go through their control codes.
std::string StrokeText(unsigned char c) {
    switch (c) {
        case kDegree:
            return "%%d";
        case kPlusMinus:
            return "%%p";
        case kDiameter:
            return "%%c";
        case '%':
            return "%%%";
        default:
            return std::string(1, char(c));
    }
}

// The picture grown by `pixels` of ink on every side of every stroke.
Bitmap Grow(const Bitmap& b, int32_t pixels) {
    if (pixels <= 0) return b;
    Bitmap g;
    g.width = b.width + 2 * pixels;
    g.height = b.height + 2 * pixels;
    g.ink.assign(size_t(g.width) * g.height, 0);
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) {
            if (!b.at(x, y)) continue;
            for (int32_t dy = 0; dy <= 2 * pixels; ++dy)
                for (int32_t dx = 0; dx <= 2 * pixels; ++dx) g.at(x + dx, y + dy) = 1;
        }
    return g;
}

// A share of the edge pixels flipped, each on its own: the edges of a scanned stroke.
Bitmap Roughen(const Bitmap& b, double share, std::mt19937& random) {
    if (share <= 0) return b;
    Bitmap r = b;
    std::bernoulli_distribution flip(share);
    const auto ink = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < b.width && y < b.height && b.at(x, y);
    };
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) {
            const bool here = b.at(x, y);
            const bool edge = ink(x - 1, y) != here || ink(x + 1, y) != here ||
                              ink(x, y - 1) != here || ink(x, y + 1) != here;
            if (edge && flip(random)) r.at(x, y) = here ? 0 : 1;
        }
    return r;
}

}  // namespace

Face::Face(FT_Library library, const std::string& path) : path_(path), stroke_(IsStrokeFont(path)) {
    if (stroke_) return;
    if (FT_New_Face(library, path.c_str(), 0, &face_)) {
        face_ = nullptr;
        return;
    }
    const Bitmap h = RenderOutline('H', 0, 128);
    if (h.height > 0) capShare_ = double(h.height) / kCapProbeEm;
}

Face::~Face() {
    if (face_) FT_Done_Face(face_);
}

// `cap` 0 renders at the probe em, to measure the face.
Bitmap Face::RenderOutline(unsigned char c, int32_t cap, int32_t threshold) const {
    const int32_t em = cap > 0 ? std::max(1, int32_t(std::lround(cap / capShare_))) : kCapProbeEm;
    if (FT_Set_Pixel_Sizes(face_, 0, em) || FT_Get_Char_Index(face_, c) == 0 ||
        FT_Load_Char(face_, c, FT_LOAD_RENDER))
        return {};
    const FT_Bitmap& b = face_->glyph->bitmap;
    Bitmap g;
    g.width = int32_t(b.width);
    g.height = int32_t(b.rows);
    g.ink.assign(size_t(g.width) * g.height, 0);
    for (int32_t y = 0; y < g.height; ++y)
        for (int32_t x = 0; x < g.width; ++x)
            g.at(x, y) = b.buffer[y * b.pitch + x] >= threshold ? 1 : 0;
    return g;
}

Bitmap Face::RenderStrokes(unsigned char c, int32_t cap, double pen) const {
    TextPlacement placement;
    placement.height = cap;
    StrokeCollector strokes;
    const std::string path = path_;
    ShxHost().findFile = [path](const std::string& name) {
        return name == "simplex.shx" ? path : std::string();
    };
    if (DrawShxTextLine(StrokeText(c), "", "simplex", placement, 0, strokes) != 0 ||
        strokes.lines.empty())
        return {};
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
    return g;
}

Bitmap Face::Render(unsigned char c, int32_t cap, const Wear& wear, std::mt19937& random) const {
    Bitmap g;
    if (stroke_) {
        const double share =
            kStrokeThinPen + kStrokePenRange * double(kFullGrey - wear.threshold) / kFullGrey;
        const double pen = wear.strokePen > 0 ? wear.strokePen : share * cap;
        g = RenderStrokes(c, cap, std::max(kSmallestStrokePen, pen));
    } else if (face_) {
        g = RenderOutline(c, cap, wear.threshold);
    }
    if (g.empty()) return {};
    return Roughen(Grow(g, wear.grow), wear.ragged, random);
}

std::vector<Bitmap> Pieces(const Bitmap& b) {
    std::vector<int32_t> piece(b.ink.size(), -1);
    std::vector<std::vector<std::pair<int32_t, int32_t>>> members;
    std::vector<std::pair<int32_t, int32_t>> stack;
    for (int32_t y = 0; y < b.height; ++y)
        for (int32_t x = 0; x < b.width; ++x) {
            if (!b.at(x, y) || piece[size_t(y) * b.width + x] >= 0) continue;
            const int32_t id = int32_t(members.size());
            members.emplace_back();
            stack.push_back({x, y});
            piece[size_t(y) * b.width + x] = id;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                members[id].push_back({px, py});
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx) {
                        const int32_t nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= b.width || ny >= b.height) continue;
                        if (!b.at(nx, ny) || piece[size_t(ny) * b.width + nx] >= 0) continue;
                        piece[size_t(ny) * b.width + nx] = id;
                        stack.push_back({nx, ny});
                    }
            }
        }
    std::stable_sort(members.begin(), members.end(),
                     [](const auto& a, const auto& b) { return a.size() > b.size(); });
    std::vector<Bitmap> out;
    for (const auto& m : members) {
        int32_t xmin = b.width, ymin = b.height, xmax = -1, ymax = -1;
        for (const auto& [x, y] : m) {
            xmin = std::min(xmin, x), xmax = std::max(xmax, x);
            ymin = std::min(ymin, y), ymax = std::max(ymax, y);
        }
        Bitmap p;
        p.width = xmax - xmin + 1;
        p.height = ymax - ymin + 1;
        p.ink.assign(size_t(p.width) * p.height, 0);
        for (const auto& [x, y] : m) p.at(x - xmin, y - ymin) = 1;
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace trainer
