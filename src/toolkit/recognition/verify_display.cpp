// What the verify dialogs draw: the surroundings of the character or word in question, taken
// from the current and the selection picture, and the stored outline points scaled into the
// dialog's picture. The state is set for the length of one question.
#include <algorithm>
#include <cmath>

#include "toolkit/recognition/characters.h"

namespace zun::recognition {
namespace {

// Source region around the centre, in units of the scale.
constexpr int32_t kRegionScales = 5;

struct VerifyDisplay {
    std::vector<PixelPoint> points;
    int32_t scale = 1;
    int32_t centreX = 0;
    int32_t centreY = 0;
    TPicture* current = nullptr;
    TPicture* selection = nullptr;
};

VerifyDisplay& verifyDisplayState() {
    static VerifyDisplay state;
    return state;
}

}  // namespace

void SetVerifyPictures(TPicture* current, TPicture* selection) {
    verifyDisplayState().current = current;
    verifyDisplayState().selection = selection;
}

void SetVerifyDisplay(std::vector<PixelPoint> points, int32_t scale, int32_t centreX,
                      int32_t centreY) {
    VerifyDisplay& d = verifyDisplayState();
    d.points = std::move(points);
    d.scale = std::max(scale, 1);
    d.centreX = centreX;
    d.centreY = centreY;
}

void ClearVerifyDisplay() {
    std::vector<PixelPoint>().swap(verifyDisplayState().points);
}

int32_t ShowVerifyRegion(int32_t width, int32_t height, rastRunSinkFn run) {
    const VerifyDisplay& d = verifyDisplayState();
    const double r = static_cast<double>(kRegionScales) * d.scale;
    double left = d.centreX - r, top = d.centreY - r, right = d.centreX + r, bottom = d.centreY + r;
    int32_t xOffset = 0, yOffset = 0, w = width, h = height;
    if (left < 0) {
        xOffset = static_cast<int32_t>(-left * width / (2 * r));
        w += static_cast<int32_t>(left * width / (2 * r));
        left = 0;
    }
    if (top < 0) {
        yOffset = static_cast<int32_t>(-top * height / (2 * r));
        h += static_cast<int32_t>(top * height / (2 * r));
        top = 0;
    }
    int32_t result = 0;
    for (TPicture* picture : {d.current, d.selection}) {
        if (!picture) {
            result = 0;
            continue;
        }
        int32_t pw = w, ph = h;
        double pr = right, pb = bottom;
        const double pictureWidth = picture->width;
        const double pictureHeight = picture->height;
        if (pr > pictureWidth - 1) {
            pw -= static_cast<int32_t>(double(pw) / (2 * r) * (pr - pictureWidth));
            pr = pictureWidth - 1;
        }
        if (pb > pictureHeight - 1) {
            ph -= static_cast<int32_t>(double(ph) / (2 * r) * (pb - pictureHeight));
            pb = pictureHeight - 1;
        }
        const gExtents region{left, top, pr, pb};
        result = kestrix::rastDisplayImageAsLineDraw(picture, run, xOffset, yOffset,
                                                     std::max(pw, 1), std::max(ph, 1), &region);
    }
    return result;
}

int32_t EmitOutlineRuns(int32_t width, int32_t height, rastRunSinkFn run) {
    VerifyDisplay& d = verifyDisplayState();
    if (!run || d.points.empty()) return 1;
    std::stable_sort(d.points.begin(), d.points.end(),
                     [](const PixelPoint& a, const PixelPoint& b) {
                         return a.y != b.y ? a.y < b.y : a.x < b.x;
                     });
    const int64_t span = 10 * static_cast<int64_t>(d.scale);
    const auto X = [&](double x) {
        return static_cast<int32_t>((static_cast<int64_t>(x) - d.centreX) * width / span +
                                    width / 2);
    };
    const auto Y = [&](double y) {
        return static_cast<int32_t>((static_cast<int64_t>(y) - d.centreY) * height / span +
                                    height / 2);
    };
    size_t first = 0;
    for (size_t i = 1; i <= d.points.size(); ++i) {
        const bool ends = i == d.points.size() ||
                          std::trunc(d.points[i].y) != std::trunc(d.points[i - 1].y) ||
                          d.points[i].x > d.points[i - 1].x + 1;
        if (!ends) continue;
        run(X(d.points[first].x) - 1, X(d.points[i - 1].x), Y(d.points[first].y));
        first = i;
    }
    return 1;
}

}  // namespace zun::recognition
