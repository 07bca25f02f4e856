// The toolkit wrappers; see toolkit_wrappers.h.
#include "image/toolkit_wrappers.h"

#include <cstdio>
#include <cstring>

#include "shell/settings.h"

namespace {

// The colours the display callbacks are registered with: foreground, background, highlight.
constexpr int32_t kForeground = 0;
constexpr int32_t kBackground = 2;
constexpr int32_t kHighlight = 1;
// Layer colours: image pixels and selection.
constexpr int32_t kLayerColour = 0;
constexpr int32_t kLayerHighlight = 1;
// Default resolutions of loads and creates (dots per inch).
constexpr double kLoadDefaultDpi = kUnstatedResolution;
constexpr double kCreateDefaultDpi = 200.0;
// A picture at or below this row resolution is taken to have none.
constexpr double kLowestKnownDpi = 10.0;
constexpr int32_t kTiffFormat = 10;
constexpr int32_t kCalsG4Format = 6;
constexpr int32_t kTracedRowLimit = 500;

struct WrapperState {
    DisplayColourHook colourHook = nullptr;
    DisplayRunHook runHook = nullptr;
    int32_t tracedRows = 0;
};

WrapperState& Wrappers() {
    static WrapperState state;
    return state;
}

reditStatus PictureStatus() {
    reditStatus status;
    RasterEdit(REDIT_STATUS, &status);
    return status;
}

int32_t SetColours(reditColorFn callback) {
    reditColor colour;
    colour.foreground = kForeground;
    colour.background = kBackground;
    colour.highlight = kHighlight;
    colour.callback = callback;
    return RasterEdit(REDIT_COLOR, &colour);
}

int32_t SetLayerColours(int32_t layer) {
    reditLayerColor colour;
    colour.color = kLayerColour;
    colour.highlight = kLayerHighlight;
    colour.layer = layer;
    return RasterEdit(REDIT_SET_COLOR_BY_LAYER, &colour);
}

int32_t SetDefaults(double dpi) {
    reditDefaults defaults;
    defaults.rowDpi = dpi;
    defaults.columnDpi = dpi;
    return RasterEdit(REDIT_SET_DEFAULTS, &defaults);
}

int32_t SetInsert(int32_t layer) {
    reditLayerInsert insert;
    insert.layer = layer;
    insert.inchesPerUnit = 0.0;
    insert.origin = gPoint{0.0, 0.0};
    return RasterEdit(REDIT_SET_INSERT_BY_LAYER, &insert);
}

// The whole picture on the layer, one display row per picture row.
int32_t ZoomWhole(int32_t layer, double width, double height) {
    reditLayerZoom zoom;
    zoom.viewport = gExtents{0.0, 0.0, width, height};
    zoom.canvasRows = static_cast<int32_t>(height);
    zoom.canvasColumns = static_cast<int32_t>(width);
    zoom.layer = layer;
    return RasterEdit(REDIT_LAYER_ZOOM, &zoom);
}

void CopyName(char (&field)[kReditNameLength], const char* name) {
    std::snprintf(field, sizeof field, "%s", name ? name : "");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Display callbacks

int32_t RegisterDisplayCallbacks(int32_t layer, int32_t* rowBuffer, void* context,
                                 reditColorFn colour, reditDisplayInitFn start,
                                 reditRowSinkFn rowSink, reditDisplayTermFn end) {
    reditFunction functions;
    functions.init = start;
    functions.term = end;
    functions.rowSink = rowSink;
    functions.rowBuffer = rowBuffer;
    functions.context = context;
    RasterEdit(REDIT_FUNCTION, &functions);
    SetColours(colour);
    return SetLayerColours(layer);
}

int32_t ClearDisplayCallbacks() {
    reditFunction functions;
    return RasterEdit(REDIT_FUNCTION, &functions);
}

int32_t RegisterDefaultDisplayCallbacks(int32_t layer) {
    reditFunction functions;
    functions.zoom = DefaultRunForwarder;
    RasterEdit(REDIT_FUNCTION, &functions);
    SetColours(DefaultColorForwarder);
    return SetLayerColours(layer);
}

int32_t SetDefaultDisplayCallbacks(int32_t layer) {
    return RegisterDefaultDisplayCallbacks(layer);
}

int32_t ResetDisplayAndRedraw(int32_t layer) {
    RegisterDefaultDisplayCallbacks(layer);
    return RedrawWholeLayer(layer);
}

void SetDisplayHooks(DisplayColourHook colour, DisplayRunHook run) {
    Wrappers().colourHook = colour;
    Wrappers().runHook = run;
}

void DefaultColorForwarder(int32_t first, int32_t second) {
    if (Wrappers().colourHook) Wrappers().colourHook(first, second);
}

void DefaultRunForwarder(int32_t firstColumn, int32_t lastColumn, int32_t row) {
    if (Wrappers().runHook) Wrappers().runHook(firstColumn, lastColumn, row);
}

// ---------------------------------------------------------------------------------------------
// Images

int32_t LoadRasterImage(const char* fileName) {
    int32_t status = SetDefaults(kLoadDefaultDpi);
    if (status != 0) return status;
    if ((status = SetCurrentRasterLayer(0)) != 0) return status;
    reditLoad load;
    CopyName(load.fileName, fileName);
    status = RasterEdit(REDIT_LOAD, &load);
    if (status == REDIT_READ_WARNINGS) status = 0;
    if (status != 0) return status;
    if ((status = SetLayerVisible(0, 0)) != 0) return status;
    if ((status = SetLayerColours(0)) != 0) return status;
    if ((status = SetInsert(0)) != 0) return status;
    const reditStatus picture = PictureStatus();
    return ZoomWhole(0, picture.width, picture.height);
}

int32_t CreateRasterImage(int32_t layer, double width, double height, double rowDpi,
                          double columnDpi) {
    int32_t status = SetColours(nullptr);
    if (status != 0) return status;
    if ((status = SetDefaults(kCreateDefaultDpi)) != 0) return status;
    if ((status = SetCurrentRasterLayer(layer)) != 0) return status;
    reditCreate create;
    create.width = width;
    create.height = height;
    create.rowDpi = rowDpi;
    create.columnDpi = columnDpi;
    if ((status = RasterEdit(REDIT_CREATE, &create)) != 0) return status;
    if ((status = SetLayerVisible(layer, 1)) != 0) return status;
    if ((status = SetLayerColours(layer)) != 0) return status;
    if ((status = SetInsert(layer)) != 0) return status;
    return ZoomWhole(layer, static_cast<int32_t>(width), static_cast<int32_t>(height));
}

int32_t CloseRasterImage() {
    return RasterEdit(REDIT_CLOSE, nullptr);
}

int32_t SaveRasterImage(const char* fileName, int32_t format, double angle) {
    reditSave save;
    CopyName(save.fileName, fileName);
    save.angle = angle;
    save.format = format;
    return RasterEdit(REDIT_SAVE, &save);
}

int32_t SaveImageAs(const char* fileName, int32_t format, double angle) {
    return SaveRasterImage(fileName, format, angle);
}

int32_t SaveRasterImageTiff(const char* fileName) {
    return SaveRasterImage(fileName, kTiffFormat, 0.0);
}

int32_t SaveRasterImageCG4(const char* fileName) {
    return SaveRasterImage(fileName, kCalsG4Format, 0.0);
}

int32_t EnsureImageDpi() {
    if (PictureStatus().rowDpi > kLowestKnownDpi) return 0;
    return ResetImageDpi(kLoadDefaultDpi, kLoadDefaultDpi);
}

int32_t ResetImageDpi(double rowDpi, double columnDpi) {
    reditResetDPI reset;
    reset.rowDpi = rowDpi;
    reset.columnDpi = columnDpi;
    return RasterEdit(REDIT_RESET_DPI, &reset);
}

int32_t FitToImageAspect(int32_t, int32_t* width, int32_t* height) {
    const reditStatus picture = PictureStatus();
    if (picture.height == 0 || *height == 0) return 0;
    const double a = picture.width / picture.height;
    const double c = static_cast<double>(*width) / static_cast<double>(*height);
    if (a == c) return 0;
    if (a > c) {
        *height = static_cast<int32_t>(*width / a + 0.5);
    } else {
        *width = static_cast<int32_t>(a * *height + 0.5);
    }
    return 0;
}

int32_t CutImageToPasteBuffer() {
    const reditStatus picture = PictureStatus();
    reditCut cut;
    CopyName(cut.fileName, kPasteBufferName);
    cut.window = gExtents{0.0, 0.0, picture.width, picture.height};
    cut.format = kTiffFormat;
    return RasterEdit(REDIT_CUT, &cut);
}

int32_t EraseWholeImage() {
    int32_t status = RasterEdit(REDIT_PICK_CUT, nullptr);
    if (status != 0) return status;
    if ((status = RasterEdit(REDIT_ALL, nullptr)) != 0) return status;
    return RasterEdit(REDIT_ERASE, nullptr);
}

int32_t WriteImageRow(int32_t row, uint32_t* words) {
    reditRow packet;
    packet.row = row;
    packet.words = words;
    return RasterEdit(REDIT_PUT_ROW, &packet);
}

// ---------------------------------------------------------------------------------------------
// Layers and views

int32_t SetCurrentRasterLayer(int32_t layer) {
    reditCurRastLayer current;
    current.layer = layer;
    return RasterEdit(REDIT_SET_CUR_RAST_LAYER, &current);
}

int32_t SetLayerVisible(int32_t layer, int32_t value) {
    reditLayerVisible visible;
    visible.value = value;
    visible.layer = layer;
    return RasterEdit(REDIT_SET_LAYER_VISIBLE, &visible);
}

int32_t ZoomLayer(int32_t layer, int32_t columns, int32_t rows, int32_t offsetX, int32_t offsetY) {
    const reditStatus picture = PictureStatus();
    reditLayerZoom zoom;
    // The viewport's far sides are exclusive: the whole picture, its last column and row too.
    zoom.viewport = gExtents{0.0, 0.0, picture.width, picture.height};
    zoom.canvasRows = rows;
    zoom.canvasColumns = columns;
    zoom.canvasOffsetX = offsetX;
    zoom.canvasOffsetY = offsetY;
    zoom.layer = layer;
    return RasterEdit(REDIT_LAYER_ZOOM, &zoom);
}

int32_t RedrawWholeLayer(int32_t layer) {
    const reditStatus picture = PictureStatus();
    ZoomWhole(layer, picture.width, picture.height);
    RasterEdit(REDIT_REDRAW, nullptr);
    reditBounds bounds;
    return RasterEdit(REDIT_BOUNDS, &bounds);
}

int32_t RedrawImageLayer(int32_t layer) {
    return RedrawWholeLayer(layer);
}

int32_t ZoomLayerWindow(int32_t layer, double xmin, double ymin, double xmax, double ymax,
                        double rows, double columns) {
    const reditStatus picture = PictureStatus();
    reditLayerZoom zoom;
    zoom.viewport = gExtents{xmin < 0 ? 0 : xmin, ymin < 0 ? 0 : ymin,
                             xmax > picture.width ? picture.width : xmax,
                             ymax > picture.height ? picture.height : ymax};
    zoom.canvasRows = static_cast<int32_t>(rows);
    zoom.canvasColumns = static_cast<int32_t>(columns);
    zoom.layer = layer;
    return RasterEdit(REDIT_LAYER_ZOOM, &zoom);
}

int32_t ZoomLayerWindowRedrawForeground(int32_t layer, double xmin, double ymin, double xmax,
                                        double ymax, double rows, double columns) {
    ZoomLayerWindow(layer, xmin, ymin, xmax, ymax, rows, columns);
    return RasterEdit(REDIT_FOREGROUND_REDRAW, nullptr);
}

int32_t ZoomLayerWindowRedrawHighlight(int32_t layer, double xmin, double ymin, double xmax,
                                       double ymax, double rows, double columns) {
    ZoomLayerWindow(layer, xmin, ymin, xmax, ymax, rows, columns);
    return RasterEdit(REDIT_HIGHLIGHT_REDRAW, nullptr);
}

int32_t ZoomLayerWindowRedraw(int32_t layer, double xmin, double ymin, double xmax, double ymax,
                              double rows, double columns) {
    ZoomLayerWindow(layer, xmin, ymin, xmax, ymax, rows, columns);
    return RasterEdit(REDIT_REDRAW, nullptr);
}

int32_t ZoomLayerCornersForeground(int32_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                   int32_t rows, int32_t columns) {
    return ZoomLayerWindowRedrawForeground(layer, x1, y1, x2, y2, rows, columns);
}

int32_t ZoomLayerCornersHighlight(int32_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                  int32_t rows, int32_t columns) {
    return ZoomLayerWindowRedrawHighlight(layer, x1, y1, x2, y2, rows, columns);
}

int32_t ZoomLayerCornersRedraw(int32_t layer, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                               int32_t rows, int32_t columns) {
    return ZoomLayerWindowRedraw(layer, x1, y1, x2, y2, rows, columns);
}

int32_t ZoomLayerWindowDefaultRedraw(int32_t layer, double xmin, double ymin, double xmax,
                                     double ymax, double rows, double columns) {
    RegisterDefaultDisplayCallbacks(layer);
    return ZoomLayerWindowRedraw(layer, xmin, ymin, xmax, ymax, rows, columns);
}

int32_t RedrawForeground() {
    return RasterEdit(REDIT_FOREGROUND_REDRAW, nullptr);
}

int32_t RedrawHighlight() {
    return RasterEdit(REDIT_HIGHLIGHT_REDRAW, nullptr);
}

int32_t MergeRasterLayers(int32_t a, int32_t b) {
    return reditMergeLayers(a, b);
}

int32_t GetLayerStatusNumber(int32_t* layer) {
    *layer = -1;
    reditLayerStatus status;
    status.layer = 0;  // ask from the first layer on
    const int32_t result = RasterEdit(REDIT_LAYER_STATUS, &status);
    *layer = status.layer;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Drawing into the picture

int32_t BeginRasterize() {
    reditBeginRasterize begin;
    begin.color = 1;
    return RasterEdit(REDIT_BEGIN_RASTERIZE, &begin);
}

int32_t EndRasterize() {
    return RasterEdit(REDIT_END_RASTERIZE, nullptr);
}

int32_t DrawLineRun(double x1, double y1, double x2, double y2, int32_t width) {
    reditLine line;
    line.source = gLine{x1, y1, x2, y2};
    line.width = width;
    return RasterEdit(REDIT_LINE, &line);
}

int32_t DrawRasterRun(int32_t row, int32_t first, int32_t last, int32_t width) {
    DrawLineRun(first, row, last, row, width);
    return 1;
}

int32_t DrawRowRun(int32_t row, int32_t first, int32_t last) {
    DrawLineRun(first, row, last, row, 1);
    return 1;
}

int32_t DrawRowRunTraced(int32_t row, int32_t first, int32_t last) {
    if (Wrappers().tracedRows < kTracedRowLimit)
        std::printf("Row: %d,  %d - %d  \n", row, first, last);
    ++Wrappers().tracedRows;
    return DrawRowRun(row, first, last);
}

// Runs of set bits, top bit first, each drawn as a one-pixel line along the row.
int32_t DrawBitmapRow(int32_t row, int32_t width, const uint8_t* bytes) {
    const int32_t count = (width + 7) / 8;
    int32_t open = -1;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t byte = bytes[i];
        if (byte == 0) {
            if (open >= 0) DrawRowRun(row, open, i * 8 - 1);
            open = -1;
            continue;
        }
        for (int32_t bit = 0; bit < 8; ++bit) {
            const int32_t column = i * 8 + bit;
            const bool set = (byte & (0x80u >> bit)) != 0;
            if (set && open < 0) open = column;
            if (!set && open >= 0) {
                DrawRowRun(row, open, column - 1);
                open = -1;
            }
        }
    }
    if (open >= 0) DrawRowRun(row, open, count * 8 - 1);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Selection

bool SelectionHasBounds() {
    reditBounds bounds;
    bounds.selection = gExtents{};
    RasterEdit(REDIT_BOUNDS, &bounds);
    return bounds.selection.xmax != bounds.selection.xmin;
}

bool GetSelectionBounds(gExtents* result) {
    *result = gExtents{};
    reditBounds bounds;
    RasterEdit(REDIT_BOUNDS, &bounds);
    *result = bounds.selection;
    return result->xmax != result->xmin;
}
