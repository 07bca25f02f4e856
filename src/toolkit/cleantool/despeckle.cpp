// Despeckle (see despeckle.h).
//
// A single page is analysed whole. A page that may be a book opening (up to 13 inches long) is
// searched for a spread first: with one page found, everything outside its polygon is erased with
// the analysis; with two, each page is cut out by its polygon's window, straightened and cleaned
// by itself, and put back at its window's origin, corrected for the turn of its own deskew.
//
// Every step works on pictures of its own until the end, so a failure leaves the caller's page as
// it was, apart from what the analysis of an unrotated page had already erased.
#include "toolkit/cleantool/despeckle.h"

#include <cmath>

#include "toolkit/cleantool/deskew.h"
#include "toolkit/cleantool/page_analysis.h"
#include "toolkit/cleantool/spread.h"
#include "toolkit/kestrix/geometry/mirror.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/rast.h"

namespace zun::cleantool {

using namespace zun::kestrix;

namespace {

constexpr int32_t kSpreadKindLimit = 3;
constexpr int32_t kTurnedKind = 1;
constexpr float kLongPageInches = 13.0f;

// Pictures of one call, freed on every path.
struct Work {
    TPicture* original;  // the caller's page
    TPicture* page;      // the page being cleaned (the original or its straightened copy)
    TPicture* halves[2] = {nullptr, nullptr};
    TPicture* combined = nullptr;
    ctPage* context = nullptr;
    bool pageTurned = false;       // the whole page is held transposed
    bool selectionTurned = false;  // the selection is held transposed
    TPicture* selection = nullptr;
    int32_t selectionRecording = 0;

    ~Work() {
        FreePageContext(context);
        for (TPicture* h : halves) rastFreeImage(h);
        rastFreeImage(combined);
        UnturnSelection();
        if (pageTurned) MirrorDiagonalTPicture(page);
        if (page != original) rastFreeImage(page);
    }
    void UnturnSelection() {
        if (!selectionTurned) return;
        MirrorDiagonalTPicture(selection);
        selection->undoRecording = selectionRecording;
        selectionTurned = false;
    }
};

TPicture* Failed(const char* step) {
    FailTool(tool_error::kFailed, step);
    return nullptr;
}

struct Window {
    double x0, y0, x1, y1;
};

Window WindowOf(const gPoint p[4]) {
    return {std::min(p[0].x, p[3].x), std::min(p[0].y, p[1].y), std::max(p[1].x, p[2].x),
            std::max(p[2].y, p[3].y)};
}

bool AnalyseWhole(Work& w) {
    const int32_t ok = AnalyzePage(w.context, w.page);
    // Freeing the context turns a turned page back.
    FreePageContext(w.context);
    w.context = nullptr;
    return ok != 0;
}

// One page found: everything outside its polygon's box is erased with the analysis.
void MarkOutsidePolygon(ctPage* page) {
    const gPoint* p = page->spread->pages[0];
    page->xmin = static_cast<int32_t>(p[0].x);
    page->ymin = static_cast<int32_t>(p[0].y);
    page->xmax = static_cast<int32_t>(p[2].x);
    page->ymax = static_cast<int32_t>(p[2].y);
    const int32_t x0 = std::min(static_cast<int32_t>(p[0].x), static_cast<int32_t>(p[3].x));
    const int32_t x1 = std::max(static_cast<int32_t>(p[1].x), static_cast<int32_t>(p[2].x));
    const int32_t y0 = std::min(static_cast<int32_t>(p[0].y), static_cast<int32_t>(p[1].y));
    const int32_t y1 = std::max(static_cast<int32_t>(p[2].y), static_cast<int32_t>(p[3].y));
    for (int32_t i = 0; i < page->objectCount; ++i) {
        ctObject* o = page->objects[i];
        if (o->transposed) SwapObjectAxes(o);
        const int32_t cx = (o->xmin + o->xmax) / 2, cy = (o->ymin + o->ymax) / 2;
        if (cx < x0 || cx > x1 || cy < y0 || cy > y1) o->cls = object_class::kDelete;
    }
}

// The window origin of a half after its own deskew by a (the half's centre stays put).
void CorrectOrigin(Window& win, double a, int32_t half, int32_t orientation, const TPicture* p) {
    if (a == 0.0) return;
    const int32_t W = static_cast<int32_t>(p->width), H = static_cast<int32_t>(p->height);
    const double A = H - H / 2, B = W - W / 2;
    const double r = std::sqrt(A * A + B * B);
    const double phi = std::asin(A / r) - a;
    const double u = std::fabs(B - r * std::cos(phi)), v = std::fabs(A - r * std::sin(phi));
    if (orientation == 1) {
        if (half == 0) {
            win.x0 += a < 0 ? u : -u;
            win.y0 -= v;
        } else {
            win.x0 += a > 0 ? u : -u;
            win.y0 += v;
        }
    } else if (half == 0) {
        win.y0 += a < 0 ? v : -v;
        win.x0 -= u;
    } else {
        win.y0 += a > 0 ? v : -v;
        win.x0 += u;
    }
}

// A half on the whole page's canvas at its window origin; null on failure.
TPicture* Placed(TPicture* half, const TPicture* page, const Window& win) {
    TPicture* copy = rastCopyImage(half);
    if (!copy) return nullptr;
    TPicture* sized = rastResizeImage(copy, page->height, page->width);
    if (!sized) {
        rastFreeImage(copy);
        return nullptr;
    }
    TPicture* moved = rastTranslateImageData(sized, win.x0, win.y0, 1);
    rastFreeImage(sized);
    return moved;
}

bool PlaceHalvesInto(TPicture* target, TPicture* const halves[2], const TPicture* page,
                     const Window wins[2]) {
    for (int32_t k = 0; k < 2; ++k) {
        TPicture* placed = Placed(halves[k], page, wins[k]);
        if (!placed) return false;
        const int32_t ok = rastOrImage(target, placed, 1);
        rastFreeImage(placed);
        if (!ok) return false;
    }
    return true;
}

bool CleanHalf(TPicture* half, int32_t mode) {
    ctPage* context = CreatePageContext(half, mode);
    if (!context) return false;
    const int32_t ok = AnalyzePage(context, half);
    FreePageContext(context);
    return ok != 0;
}

TPicture* TwoPages(Work& w, int32_t mode) {
    ctSpread* spread = w.context->spread;
    const int32_t orientation = spread->orientation;
    Window wins[2];
    for (int32_t k = 0; k < 2; ++k) {
        wins[k] = WindowOf(spread->pages[k]);
        const Window& v = wins[k];
        const gExtents crop{v.x0, v.y0, v.x1 + 1, v.y1 + 1};
        w.halves[k] = rastScaleImageWindow(w.page, v.x1 - v.x0 + 1, v.y1 - v.y0 + 1, &crop);
        if (!w.halves[k]) return Failed("Despeckle");
    }
    // The page stays turned until the end; the context lets go of it without turning it back.
    w.pageTurned = w.context->turned != 0;
    w.context->turned = 0;
    FreePageContext(w.context);
    w.context = nullptr;
    double angles[2] = {0.0, 0.0};
    for (int32_t k = 0; k < 2; ++k) {
        TPicture* straight = DeskewKeep(w.halves[k], &angles[k]);
        if (!straight) return Failed("Despeckle");
        if (straight != w.halves[k]) {
            rastFreeImage(w.halves[k]);
            w.halves[k] = straight;
        }
        CorrectOrigin(wins[k], angles[k], k, orientation, w.halves[k]);
    }
    if (w.selection) {
        if (w.pageTurned) {
            w.selectionRecording = w.selection->undoRecording;
            w.selection->undoRecording = 0;
            if (!MirrorDiagonalTPicture(w.selection)) {
                w.selection->undoRecording = w.selectionRecording;
                return Failed("Despeckle");
            }
            w.selectionTurned = true;
        }
        rastClearImage(w.selection);
        if (!PlaceHalvesInto(w.selection, w.halves, w.page, wins)) return Failed("Despeckle");
    }
    for (TPicture* half : w.halves)
        if (!CleanHalf(half, mode)) return Failed("Despeckle");
    w.combined = rastAllocRegisterImage(w.page);
    if (!w.combined || !PlaceHalvesInto(w.combined, w.halves, w.page, wins))
        return Failed("Despeckle");
    if (w.pageTurned && !MirrorDiagonalTPicture(w.combined)) return Failed("Despeckle");
    w.UnturnSelection();
    TPicture* result = w.combined;
    w.combined = nullptr;
    return result;
}

}  // namespace

TPicture* Despeckle(TPicture* image, TPicture* selection, int32_t mode) {
    if (image == nullptr) return nullptr;
    Work w{image, image};
    w.selection = selection;
    const bool deskew = (mode & clean_mode::kTextPick) == 0;
    if (deskew) {
        double angle = 0.0;
        w.page = DeskewKeep(image, &angle);
        if (!w.page) {
            w.page = image;
            return Failed("Despeckle");
        }
    }
    if (selection) {
        rastClearImage(selection);
        if (!rastOrImage(selection, w.page, 0)) {
            rastClearImage(selection);
            return Failed("Despeckle");
        }
    }
    w.context = CreatePageContext(w.page, mode);
    if (!w.context) return Failed("Despeckle");
    const int32_t kind = w.context->pageKind;
    const float inches = static_cast<float>(std::max(w.page->width, w.page->height)) /
                         static_cast<float>(rastGetImageColumnDPI(w.page));
    const bool whole =
        !deskew || kind >= kSpreadKindLimit || (kind == kTurnedKind && inches >= kLongPageInches);
    TPicture* result = w.page;
    if (whole || !find_spread(w.context, 1) || !w.context->spread) {
        if (!AnalyseWhole(w)) return Failed("Despeckle");
    } else {
        ClassifyGutterObjects(w.context);
        if (w.context->spread->orientation == 0) {
            MarkOutsidePolygon(w.context);
            if (!AnalyseWhole(w)) return Failed("Despeckle");
        } else {
            result = TwoPages(w, mode);
            if (!result) return nullptr;
            if (w.pageTurned) {
                MirrorDiagonalTPicture(w.page);
                w.pageTurned = false;
            }
        }
    }
    // Success: the caller's page, and a straightened page that the spread's halves superseded,
    // give way to the result.
    if (result != w.page && w.page != image) rastFreeImage(w.page);
    if (result != image) rastFreeImage(image);
    w.original = w.page = nullptr;
    return result;
}

}  // namespace zun::cleantool
