// Lends the host the SHX text drawing of the rasteriser while the module is loaded, so that the
// host's pictures of a drawing show a text in its style's vector fonts as a burnt page would:
// the same fonts found on the same support path, the same text codes, the same placement. The
// glyphs' lines and arcs are collected as polylines instead of being drawn into an image.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/cad/text_glyphs.h"
#include "platform/os/text.h"
#include "rasterize/shx_host_services.h"
#include "rasterize/shx_text.h"
#include "rasterize/text_entities.h"

namespace {

// Chords no farther than the tolerance from an arc, at least this many a full turn.
constexpr int32_t kFewestArcSteps = 8;
constexpr int32_t kMostArcSteps = 512;

class CollectingSink : public ShxStrokeSink {
public:
    CollectingSink(double tolerance, std::vector<AcGePoint3dArray>& strokes)
        : tolerance_(tolerance), strokes_(strokes) {}
    int32_t Line(const gPoint& first, const gPoint& second) override {
        Continue(first);
        strokes_.back().append(AcGePoint3d(second.x, second.y, 0));
        return kRasterDrawDone;
    }
    int32_t Arc(const RasterArc& arc, bool /*bulge*/) override {
        double sweep = arc.endangle - arc.stangle;
        while (sweep <= 0) sweep += 2 * std::numbers::pi;
        const double radius = std::fabs(arc.radius);
        // A chord of angle a lies radius (1 - cos(a / 2)) from its arc.
        const double ratio = std::clamp(1.0 - tolerance_ / std::max(radius, 1e-12), -1.0, 1.0);
        const double step = std::max(2.0 * std::acos(ratio), 1e-9);
        const int32_t steps = std::clamp(static_cast<int32_t>(std::ceil(sweep / step)),
                                         kFewestArcSteps, kMostArcSteps);
        auto at = [&](int32_t i) {
            const double a = arc.stangle + sweep * i / steps;
            return gPoint{arc.xcenter + radius * std::cos(a), arc.ycenter + radius * std::sin(a)};
        };
        Continue(at(0));
        for (int32_t i = 1; i <= steps; ++i) {
            const gPoint p = at(i);
            strokes_.back().append(AcGePoint3d(p.x, p.y, 0));
        }
        return kRasterDrawDone;
    }

private:
    // Starts a new polyline unless the last one ends where this piece begins.
    void Continue(const gPoint& from) {
        if (!strokes_.empty() && !strokes_.back().isEmpty()) {
            const AcGePoint3d& last = strokes_.back().last();
            if (std::fabs(last.x - from.x) <= 1e-9 && std::fabs(last.y - from.y) <= 1e-9) return;
        }
        strokes_.push_back({AcGePoint3d(from.x, from.y, 0)});
    }
    double tolerance_;
    std::vector<AcGePoint3dArray>& strokes_;
};

bool StrokeText(const zun::cad::ShxTextRequest& request, std::vector<AcGePoint3dArray>& strokes) {
    const std::string font = zun::os::WideToUtf8(request.font);
    const std::string bigfont = zun::os::WideToUtf8(request.bigfont);
    if (font.empty() && bigfont.empty()) return false;
    UseHostForShxFonts();
    TextPlacement placement;
    placement.height = request.height;
    placement.widthFactor = request.widthFactor;
    placement.obliquing = request.oblique;
    placement.backward = request.backward ? 1 : 0;
    placement.upsideDown = request.upsideDown ? 1 : 0;
    std::vector<AcGePoint3dArray> drawn;
    CollectingSink sink(request.tolerance, drawn);
    if (DrawShxTextLine(TextForShxFont(request.shown), bigfont, font, placement,
                        request.vertical ? 1 : 0, sink) != kShxShapeDone)
        return false;
    for (AcGePoint3dArray& stroke : drawn) strokes.push_back(std::move(stroke));
    return true;
}

// Lends the stroker for as long as the module is loaded.
struct Lender {
    Lender() { zun::cad::LendShxTextStroker(StrokeText); }
    ~Lender() { zun::cad::LendShxTextStroker({}); }
    Lender(const Lender&) = delete;
    Lender& operator=(const Lender&) = delete;
};
const Lender kLender;

}  // namespace
