// The separation previews; see separation_preview.h.
//
// The toolkit draws a redraw request synchronously: the initialiser with the canvas's first row,
// then the row callback once per canvas row with that row's runs (first black column, first
// white column after it, ended by -1) in the run buffer, then the finisher. Columns are canvas
// columns from 0; the box's left and top are added to put them into the dialog.
#include "colour/separation_preview.h"

#include <algorithm>
#include <vector>

#include "image/toolkit_wrappers.h"
#include "platform/cad/editor_output.h"
#include "shell/error_report.h"

namespace {

constexpr int32_t kRunEnd = -1;
constexpr int32_t kSpareRunInts = 5;
constexpr int32_t kDisplayLayer = 0;
constexpr zun::ui::SurfaceColour kBlack = zun::ui::MakeSurfaceColour(0, 0, 0);

struct PreviewState {
    zun::ui::PixelSurface* surface = nullptr;
    int32_t originLeft = 0;
    int32_t originTop = 0;
    bool penKept = false;
    zun::ui::SurfaceColour pen = 0;
    std::vector<int32_t> runs;
    int32_t bufferWidth = 0;
    ClrSepRowRecord record;
};

PreviewState& Preview() {
    static PreviewState state;
    return state;
}

// The black box of a preview, the white pen and the origin; the caller then chooses layers.
bool BeginPreview(const CDrawRasterImage& pane, zun::ui::PixelSurface* surface) {
    if (!surface || Preview().runs.empty()) return false;
    ClrSepSetDC(surface);
    surface->FillRect(pane.rect, kBlack);
    ClrSepSetOrigin(pane.rect.left, pane.rect.top);
    return ClrSepSelectPen(255, 255, 255) != 0;
}

int32_t EndPreview() {
    RedrawForeground();
    ClrSepDeletePen();
    ClrSepSetDC(nullptr);
    return 1;
}

void HideAllLayers(const CColorSepData& data) {
    for (int32_t k = 0; k < data.colorCount; ++k) SetLayerVisible(k, 0);
}

}  // namespace

CDrawRasterImage FitSeparationPane(const zun::ui::SurfaceRect& area, int32_t& areaWidth) {
    const zun::ui::SurfaceRect inner{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
    int32_t width = std::max(inner.Width(), 0), height = std::max(inner.Height(), 0);
    areaWidth = width;
    FitToImageAspect(0, &width, &height);
    return CDrawRasterImage{{inner.left, inner.top, inner.left + width, inner.top + height}};
}

int32_t ClrSepAllocRowBuffer(int32_t width) {
    PreviewState& s = Preview();
    try {
        s.runs.assign(static_cast<size_t>(std::max(width, 0) + kSpareRunInts), kRunEnd);
    } catch (const std::exception&) {
        s.runs.clear();
        s.bufferWidth = 0;
        ReportError(kErrorAllocation);
        return 0;
    }
    s.bufferWidth = width;
    return 1;
}

void ClrSepFreeRowBuffer() {
    PreviewState& s = Preview();
    s.runs.clear();
    s.runs.shrink_to_fit();
    s.bufferWidth = 0;
    s.record.runs = nullptr;
}

int32_t ClrSepRegisterDrawing() {
    PreviewState& s = Preview();
    return RegisterDisplayCallbacks(kDisplayLayer, s.runs.data(), &s.record, ClrSepDrawingMode,
                                    ClrSepDrawingInitializer, ClrSepDrawRowRuns,
                                    ClrSepFinishDrawing);
}

int32_t ClrSepPrepareDrawing(int32_t width) {
    if (!ClrSepAllocRowBuffer(width)) return 0;
    PreviewState& s = Preview();
    s.record.row = 0;
    s.record.runs = s.runs.data();
    ClrSepRegisterDrawing();
    return 1;
}

void ClrSepReleaseDrawing() {
    ClrSepFreeRowBuffer();
    ClearDisplayCallbacks();
}

ClrSepRowRecord& ClrSepRowContext() {
    return Preview().record;
}

void ClrSepSetDC(zun::ui::PixelSurface* surface) {
    Preview().surface = surface;
}

void ClrSepSetOrigin(int32_t left, int32_t top) {
    Preview().originLeft = left;
    Preview().originTop = top;
}

int32_t ClrSepSelectPen(uint8_t red, uint8_t green, uint8_t blue) {
    Preview().pen = zun::ui::MakeSurfaceColour(red, green, blue);
    Preview().penKept = true;
    return 1;
}

void ClrSepDeletePen() {
    Preview().penKept = false;
}

void ClrSepDrawingMode(int32_t, int32_t) {}

int32_t ClrSepDrawingInitializer(void* context, int32_t firstRow, int32_t, int32_t, int32_t) {
    if (!context) {
        acutPrintf(L"Error: DrawingInitializer() Context is NULL\n");
        return 0;
    }
    static_cast<ClrSepRowRecord*>(context)->row = firstRow;
    return 1;
}

int32_t* ClrSepDrawRowRuns(void* context) {
    PreviewState& s = Preview();
    auto* record = static_cast<ClrSepRowRecord*>(context);
    if (!s.surface || !record) return s.runs.empty() ? nullptr : s.runs.data();
    const int32_t y = record->row + s.originTop;
    const int32_t* run = record->runs ? record->runs : s.runs.data();
    for (; run && run[0] != kRunEnd && run[1] != kRunEnd; run += 2) {
        if (s.penKept) s.surface->Line(run[0] + s.originLeft, y, run[1] + s.originLeft, y, s.pen);
    }
    ++record->row;
    return s.runs.data();
}

int32_t ClrSepFinishDrawing(void* context) {
    if (context) static_cast<ClrSepRowRecord*>(context)->row = 0;
    return 1;
}

int32_t ClrSepClearPane(const CDrawRasterImage& pane, zun::ui::PixelSurface* surface) {
    if (!surface) return 0;
    surface->FillRect(pane.rect, zun::ui::SystemColour(zun::ui::kButtonFaceColourIndex));
    return 1;
}

int32_t ClrSepDrawColorPreview(const CDrawRasterImage& pane, zun::ui::PixelSurface* surface,
                               const CColorSepData* data, int32_t color) {
    if (!data || color < 0 || !BeginPreview(pane, surface)) return 0;
    HideAllLayers(*data);
    SetLayerVisible(color, 1);
    ZoomLayer(color, pane.rect.Width(), pane.rect.Height(), 0, 0);
    return EndPreview();
}

int32_t ClrSepDrawGroupPreview(const CDrawRasterImage& pane, zun::ui::PixelSurface* surface,
                               const CColorSepData* data, int32_t group) {
    if (!data || !BeginPreview(pane, surface)) return 0;
    HideAllLayers(*data);
    for (int32_t k = 0; k < data->colorCount; ++k) {
        if (data->GetColorGroup(k) != group) continue;
        SetLayerVisible(k, 1);
        ZoomLayer(k, pane.rect.Width(), pane.rect.Height(), 0, 0);
    }
    return EndPreview();
}
