// The rast geometric transforms: move, scale, rotate, mirror and shear the contents of a picture.
//
// The picture and geometry layers do the pixel work; these calls decide the frame. Scaling,
// rotating and mirroring about a point work on the picture trimmed to its non-white tiles, so
// their cost grows with the inked area, not with the page: the trimmed piece is transformed, the
// fixed point is followed through the transform (RotatedPointTPicture), and the result is moved
// and cut so that the fixed point stays where it was, in a frame the size of the one passed in.
// A mirror in a line at angle a is a flip about a horizontal line followed by a turn by 2a.
// Angles are radians, counter-clockwise as seen on the screen (the layers below turn clockwise,
// hence the negations).
#include <algorithm>
#include <cmath>
#include <vector>

#include "toolkit/kestrix/geometry/mirror.h"
#include "toolkit/kestrix/geometry/rotate.h"
#include "toolkit/kestrix/geometry/scale.h"
#include "toolkit/kestrix/geometry/translate.h"
#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/sline.h"
#include "toolkit/kestrix/rast/rast.h"
#include "toolkit/kestrix/rast/rast_convert.h"
#include "toolkit/kestrix/rast/row_runs.h"

namespace zun::kestrix {

namespace {

constexpr double kLargestSide = 2147483647.0;

// The context of the scaled-row sink.
struct ScaledRowContext {
    TPicture* target;
    int32_t* rowBuffer;
    int32_t nextRow;
};

int32_t* putScaledRow(void* context) {
    auto* c = static_cast<ScaledRowContext*>(context);
    if (c->nextRow >= 0 && c->nextRow < static_cast<int32_t>(c->target->height) &&
        PutRowRunsTPicture(c->target, static_cast<uint32_t>(c->nextRow), c->rowBuffer, kBlack) == 0)
        return nullptr;
    ++c->nextRow;
    return c->rowBuffer;
}

// Whether a resize succeeded: it gives a new picture, or the old one back when it fails.
bool Resized(const TPicture* before, const TPicture* after) {
    return after != before;
}

// Rotates by theta (layer angle), the rotation leaving q alone; q is freed when a new picture
// came back. Null on failure, q then freed too.
TPicture* RotateConsuming(TPicture* q, double theta) {
    TPicture* r = RotateTPicture(q, theta, 1);
    if (r != q) FreeTPicture(q);
    return r;
}

// Steps shared by the rotation and the mirror about a point: the rotated piece r, in which the
// fixed point now lies at (x, y), is moved so that it lies at (cx, cy) and cut to h x w. Frees
// r and returns null on failure.
TPicture* PlaceAroundPoint(TPicture* r, int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t h,
                           int32_t w) {
    const int32_t dx = cx - x;
    const int32_t dy = cy - y;
    if (dx > 0 || dy > 0) {
        const int32_t nh = static_cast<int32_t>(r->height) + std::max(dy, 0);
        const int32_t nw = static_cast<int32_t>(r->width) + std::max(dx, 0);
        TPicture* grown = ResizeTPicture(r, nh, nw);
        if (!Resized(r, grown)) {
            FreeTPicture(r);
            return nullptr;
        }
        r = grown;
    }
    if (TranslateTPicture(r, dx, dy) == 0) {
        FreeTPicture(r);
        return nullptr;
    }
    TPicture* cut = ResizeTPicture(r, h, w);
    if (!Resized(r, cut)) {
        FreeTPicture(r);
        return nullptr;
    }
    WhitenPaddingTPicture(cut);
    return cut;
}

}  // namespace

TPicture* rastTranslateImageData(TPicture* image, double dx, double dy, int32_t copy) {
    if (image == nullptr) return FailNull(tool_error::kNullPicture, "rastTranslateImageData");
    const double w = image->width, h = image->height;
    if (dx < -w || dx > w || dy < -h || dy > h) {
        if (copy != 0) {
            TPicture* blank = AllocTPictureLike(image);
            if (blank == nullptr) return FailNull(tool_error::kFailed, "rastTranslateImageData");
            return blank;
        }
        ClearTPicture(image);
        return image;
    }
    TPicture* p = image;
    if (copy != 0) {
        p = CopyTPicture(image);
        if (p == nullptr) return FailNull(tool_error::kFailed, "rastTranslateImageData");
    }
    if (TranslateTPicture(p, TruncToInt(dx), TruncToInt(dy)) == 0) {
        if (copy != 0) {
            FreeTPicture(p);
            return FailNull(tool_error::kFailed, "rastTranslateImageData");
        }
        return nullptr;
    }
    return p;
}

TPicture* rastTranslateImage(TPicture* image, double, double, int32_t) {
    if (image == nullptr) return FailNull(tool_error::kNullPicture, "rastTranslateImage");
    return FailNull(tool_error::kUnsupported, "rastTranslateImage");
}

TPicture* rastScaleImage(TPicture* image, double rowFactor, double columnFactor, int32_t copy) {
    if (image == nullptr) return FailNull(tool_error::kNullPicture, "rastScaleImage");
    const double w = columnFactor * image->width;
    const double h = rowFactor * image->height;
    if (!(w >= 1.0 && w <= kLargestSide && h >= 1.0 && h <= kLargestSide))
        return FailNull(tool_error::kBadMode, "rastScaleImage");
    return ScaleTPicture(image, rowFactor, columnFactor, copy);
}

TPicture* rastScaleImageWindow(TPicture* image, double width, double height,
                               const gExtents* window) {
    if (image == nullptr) return FailNull(tool_error::kNullPicture, "rastScaleImageWindow");
    if (window == nullptr) return FailNull(tool_error::kNullArgument, "rastScaleImageWindow");
    const int32_t w = RoundToInt(width), h = RoundToInt(height);
    if (w < 0 || h < 0) return FailNull(tool_error::kBadSize, "rastScaleImageWindow");
    TPicture* scaled = AllocTPicture(static_cast<uint32_t>(h), static_cast<uint32_t>(w));
    if (scaled == nullptr) return nullptr;
    scaled->columnDpi = image->columnDpi;
    scaled->rowDpi = image->rowDpi;
    std::vector<int32_t> row(static_cast<std::size_t>(w) + kSlineSpare + 2, kSlineEnd);
    ScaledRowContext context{scaled, row.data(), 0};
    if (ScaleTPictureWindow(image, &context, row.data(), putScaledRow, nullptr, nullptr, 0, 0, h, w,
                            window->ymin, window->xmin, window->ymax, window->xmax) == 0) {
        FreeTPicture(scaled);
        return nullptr;
    }
    return scaled;
}

TPicture* rastScaleImageData(TPicture* image, const gPoint* centre, double rowFactor,
                             double columnFactor, int32_t copy) {
    if (image == nullptr) return FailNull(tool_error::kNullPicture, "rastScaleImageData");
    if (centre == nullptr) return FailNull(tool_error::kNullArgument, "rastScaleImageData");
    const double cx = centre->x, cy = centre->y;
    const double a = rowFactor, b = columnFactor;
    const double W = image->width, H = image->height;
    TPicture* p = image;
    if (copy != 0 && (p = CopyTPicture(image)) == nullptr)
        return FailNull(tool_error::kFailed, "rastScaleImageData");
    TPicture* result = AllocTPictureLike(image);
    if (result == nullptr) {
        if (copy != 0) FreeTPicture(p);
        return FailNull(tool_error::kFailed, "rastScaleImageData");
    }
    int32_t ox = 0, oy = 0;
    TPicture* q = TrimTPicture(p, &ox, &oy);
    if (q == p) {
        FreeTPicture(result);
        if (copy != 0) FreeTPicture(p);
        return FailNull(tool_error::kFailed, "rastScaleImageData");
    }
    // From here the picture handed in (or its copy) is q's.
    const double w = q->width, h = q->height;
    const double cxq = cx - ox, cyq = cy - oy;
    const double left = cx - cxq * b, right = cx + (w - cxq) * b;
    const double top = cy - cyq * a, bottom = cy + (h - cyq) * a;
    if (left >= W || right <= 0.0 || top >= H || bottom <= 0.0) {
        FreeTPicture(q);
        return result;
    }
    const double sourceLeft = left < 0.0 ? -left / b : 0.0;
    const double sourceRight = right > W ? w - (right - W) / b : w;
    const double sourceTop = top < 0.0 ? -top / a : 0.0;
    const double sourceBottom = bottom > H ? h - (bottom - H) / a : h;
    const int32_t firstColumn = TruncToInt(std::max(left, 0.0));
    const int32_t firstRow = TruncToInt(std::max(top, 0.0));
    const int32_t width = TruncToInt(std::min(right, W) - std::max(left, 0.0));
    const int32_t height = TruncToInt(std::min(bottom, H) - std::max(top, 0.0));
    std::vector<int32_t> row(
        static_cast<std::size_t>(std::max(width, 0)) + firstColumn + kSlineSpare + 2, kSlineEnd);
    ScaledRowContext context{result, row.data(), firstRow};
    const int32_t ok = ScaleTPictureWindow(q, &context, row.data(), putScaledRow, nullptr, nullptr,
                                           firstRow, firstColumn, height, width, sourceTop,
                                           sourceLeft, sourceBottom, sourceRight);
    FreeTPicture(q);
    if (ok == 0) {
        FreeTPicture(result);
        return nullptr;
    }
    return result;
}

namespace {

// The rotation or mirror about a point; mirror adds the flip before the turn.
TPicture* TurnAboutPoint(TPicture* image, const gPoint* point, double theta, bool flip,
                         int32_t copy, const char* name) {
    if (image == nullptr) return FailNull(tool_error::kNullPicture, name);
    if (point == nullptr) return FailNull(tool_error::kNullArgument, name);
    const int32_t cx = TruncToInt(point->x), cy = TruncToInt(point->y);
    const int32_t W = static_cast<int32_t>(image->width), H = static_cast<int32_t>(image->height);
    TPicture* p = image;
    if (copy != 0 && (p = CopyTPicture(image)) == nullptr)
        return FailNull(tool_error::kFailed, name);
    int32_t ox = 0, oy = 0;
    TPicture* q = TrimTPicture(p, &ox, &oy);
    if (q == p) {
        if (copy != 0) FreeTPicture(p);
        return FailNull(tool_error::kFailed, name);
    }
    int32_t x = cx - ox, y = cy - oy;
    if (flip) {
        const int32_t height = static_cast<int32_t>(q->height);
        if (MirrorHorizontalTPicture(q) == 0) {
            FreeTPicture(q);
            return nullptr;
        }
        const int32_t flipped = ((height - 1) / 32) * 32 + 32;
        y = flipped - y - 1;
    }
    RotatedPointTPicture(q, &x, &y, theta);
    TPicture* r = RotateConsuming(q, theta);
    if (r == nullptr) return nullptr;
    return PlaceAroundPoint(r, x, y, cx, cy, H, W);
}

}  // namespace

TPicture* rastRotateImageData(TPicture* image, const gPoint* centre, double angle, int32_t copy) {
    return TurnAboutPoint(image, centre, AngleIntoTurn(-angle), false, copy, "rastRotateImageData");
}

TPicture* rastMirrorImageData(TPicture* image, const gPoint* point, double angle, int32_t copy) {
    return TurnAboutPoint(image, point, AngleIntoTurn(-2.0 * angle), true, copy,
                          "rastMirrorImageData");
}

TPicture* rastRotateImage(TPicture* image, double angle, gPoint* origin, int32_t copy) {
    if (image == nullptr) return FailNull(tool_error::kNullPicture, "rastRotateImage");
    const double theta = AngleIntoTurn(-angle);
    const int32_t W = static_cast<int32_t>(image->width), H = static_cast<int32_t>(image->height);
    int32_t corners[4][2] = {{0, 0}, {W - 1, 0}, {W - 1, H - 1}, {0, H - 1}};
    int32_t minX = INT32_MAX, maxX = INT32_MIN, minY = INT32_MAX, maxY = INT32_MIN;
    for (auto& c : corners) {
        RotatedPointTPicture(image, &c[0], &c[1], theta);
        minX = std::min(minX, c[0]);
        maxX = std::max(maxX, c[0]);
        minY = std::min(minY, c[1]);
        maxY = std::max(maxY, c[1]);
    }
    if (copy == 0 && TPictureRecords(image))
        return FailNull(tool_error::kUndoRecording, "RotateTPicture");
    // The rotation always leaves the picture alone; a picture passed with copy flag 0 is freed
    // once its rotation exists, and a rotation that moved nothing is copied when the caller's
    // picture must stay.
    TPicture* r = RotateTPicture(image, theta, 1);
    if (r == nullptr) return nullptr;
    if (r == image && copy != 0) {
        r = CopyTPicture(image);
        if (r == nullptr) return nullptr;
    }
    if (r != image && copy == 0) FreeTPicture(image);
    const int32_t h = maxY - minY + 1, w = maxX - minX + 1;
    if (TranslateTPicture(r, -minX, -minY) == 0) {
        FreeTPicture(r);
        return nullptr;
    }
    TPicture* cut = ResizeTPicture(r, h, w);
    if (!Resized(r, cut)) {
        FreeTPicture(r);
        return nullptr;
    }
    WhitenPaddingTPicture(cut);
    if (origin != nullptr) {
        origin->x = corners[0][0] - minX;
        origin->y = corners[0][1] - minY;
    }
    return cut;
}

TPicture* rastMirrorImage(TPicture* image, const gPoint* point, double, int32_t) {
    if (image == nullptr) return FailNull(tool_error::kNullPicture, "rastMirrorImage");
    if (point == nullptr) return FailNull(tool_error::kNullArgument, "rastMirrorImage");
    return FailNull(tool_error::kUnsupported, "rastMirrorImage");
}

TPicture* rastHorizontalMirrorImage(TPicture* image, const gPoint*, int32_t copy) {
    if (image == nullptr) return FailNull(tool_error::kNullPicture, "rastHorizontalMirrorImage");
    TPicture* p = rastMaybeCopyImage(copy, image);
    if (p == nullptr) return nullptr;
    MirrorHorizontalTPicture(p);
    return p;
}

TPicture* rastVerticalMirrorImage(TPicture* image, const gPoint*, int32_t copy) {
    if (image == nullptr) return FailNull(tool_error::kNullPicture, "rastVerticalMirrorImage");
    TPicture* p = rastMaybeCopyImage(copy, image);
    if (p == nullptr) return nullptr;
    MirrorVerticalTPicture(p);
    return p;
}

TPicture* rastDiagonalMirrorImage(TPicture* image, const gPoint* point, int32_t copy) {
    if (image == nullptr) return FailNull(tool_error::kNullPicture, "rastDiagonalMirrorImage");
    if (point == nullptr) return FailNull(tool_error::kNullArgument, "rastDiagonalMirrorImage");
    TPicture* p = rastMaybeCopyImage(copy, image);
    if (p == nullptr) return nullptr;
    if (MirrorDiagonalTPicture(p) == 0) {
        if (p != image) FreeTPicture(p);
        return nullptr;
    }
    return p;
}

namespace {

// One row shear, leaving `picture` alone; null on failure.
TPicture* ShearRows(TPicture* picture, double k) {
    return k > 0.0 ? ShearRowsUpTPicture(picture, k, 1) : ShearRowsTPicture(picture, -k, 1);
}

}  // namespace

TPicture* rastShearImage(TPicture* image, double rowShear, double columnShear, int32_t copy) {
    if (image == nullptr) return FailNull(tool_error::kNullPicture, "rastShearImage");
    const double H = image->height, W = image->width;
    if ((H - 1.0) * std::fabs(rowShear) + 0.5 < 1.0 &&
        (W - 1.0) * std::fabs(columnShear) + 0.5 < 1.0)
        return rastMaybeCopyImage(copy, image);
    TPicture* r = nullptr;
    if (rowShear != 0.0) {
        r = ShearRows(image, rowShear);
        if (copy == 0) FreeTPicture(image);
        if (r == nullptr) return nullptr;
    } else {
        r = rastMaybeCopyImage(copy, image);
        if (r == nullptr) return nullptr;
    }
    if (columnShear == 0.0) return r;
    if (MirrorDiagonalTPicture(r) == 0) {
        FreeTPicture(r);
        return nullptr;
    }
    TPicture* s = ShearRows(r, columnShear);
    FreeTPicture(r);
    if (s == nullptr) return nullptr;
    if (MirrorDiagonalTPicture(s) == 0) {
        FreeTPicture(s);
        return nullptr;
    }
    return s;
}

}  // namespace zun::kestrix
