// The edit state of the raster edit engine: everything `RasterEdit` knows between two calls.
//
// One record, `reditSession`, reached through `Session()`, holds the pictures being edited, the
// pick state, the paste and drawing state, the display callbacks and colours, the default
// resolution and the table of raster layers. Every handler file of the engine reads and writes it
// under the names used here; the host never sees it.
//
// The selection model. While a pick is open every black pixel lies in exactly one of two pictures:
// in select mode ADD the current image holds the pixels that are not selected and the selection
// image the selected ones. REMOVE exchanges the two slots, so that the same pick handlers then
// move pixels back. Work image 1 keeps the pixels the last pick took and work image 2 those it
// added to the selection (so that the pick can be taken back); after an edit work image 1 keeps
// the pixels under the edited selection (so that it can be picked up again).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/kestrix/edit/raster_edit.h"
#include "toolkit/kestrix/rast/rast.h"

namespace zun::kestrix {

// Select modes; the values are the codes of the operations that choose them.
inline constexpr int32_t kSelectNone = 1;
inline constexpr int32_t kSelectAdd = REDIT_ADD;
inline constexpr int32_t kSelectRemove = REDIT_REMOVE;

// The last pick operation after a pick mode was chosen and before anything was picked.
inline constexpr int32_t kNoPickYet = 1;

// Resolution of a new image when nothing else is known, dots per inch.
inline constexpr double kDefaultDpi = 200.0;

// Entries the layer table grows by.
inline constexpr int32_t kLayerTableStep = 8;

// One raster layer: a picture with its own colours, insertion and view.
struct RasterLayer {
    TPicture* image = nullptr;
    rastGC gc{};  // the drawing GC saved while another layer is current
    double defaultRowDpi = 0.0;
    double defaultColumnDpi = 0.0;
    int32_t color = 0;
    int32_t highlight = 0;
    int32_t visible = 0;
    double insertX = 0.0;
    double insertY = 0.0;
    double inchesPerUnit = 0.0;
    int32_t canvasOffsetX = 0;
    int32_t canvasOffsetY = 0;
    int32_t canvasRows = 0;
    int32_t canvasColumns = 0;
    gExtents viewport;
    void* header = nullptr;  // header user data of the layer's image
};

// The display callbacks and buffers of REDIT_FUNCTION.
struct DisplayCallbacks {
    reditZoomFn zoom = nullptr;
    reditDisplayInitFn init = nullptr;
    reditDisplayTermFn term = nullptr;
    reditRowSinkFn rowSink = nullptr;
    reditBitmapSinkFn bitmapSink = nullptr;
    int32_t* rowBuffer = nullptr;
    uint32_t* bitmapBuffer = nullptr;
    void* context = nullptr;
};

struct reditSession {
    // ---- the dispatcher ----
    int32_t nesting = 0;     // counted calls in progress, recursive ones included
    bool imageLost = false;  // set by REDIT_PANIC, never cleared

    // ---- pictures ----
    TPicture* current = nullptr;
    TPicture* selection = nullptr;
    TPicture* work1 = nullptr;
    TPicture* work2 = nullptr;
    TPicture* pasteBuffer = nullptr;
    // The selection and work images are as reditAllocWorkImages made them for the current
    // image, and no operation has been served since.
    bool workImagesUnused = false;
    double pasteBufferScale = 1.0;  // inches per user unit of the layer the buffer was cut from
    void* header = nullptr;         // header user data of the current image's file
    int32_t currentFormat = 0;      // raster format number of that file, 0 for none

    // ---- pick state ----
    bool pickOpen = false;
    // A pick closed by REDIT_MERGE: its pixels still lie in the two slots, by the select mode,
    // until a selection edit takes them or the pick is reopened, given back or cancelled.
    bool mergedPick = false;
    int32_t pickCount = 0;
    int32_t selectMode = 0;
    int32_t selectModeAtPick = 0;
    int32_t lastPickOp = 0;
    bool exchangeAtPick = false;  // the exchange flag as it stood when the last pick was made
    bool pickCut = false;
    bool entityPick = false;
    bool showEntity = false;
    bool lastPickUndone = false;
    bool exchange = false;  // the previous selection is the whole current image
    bool speckleMode = false;
    double speckleHeight = 0.0;
    double speckleWidth = 0.0;
    int32_t speckleColor = kSpeckleBlack;
    TPicture** pickDisplay = nullptr;  // the work image slot the last pick asked to redraw

    // ---- paste and drawing ----
    bool pastePending = false;
    double pasteOffsetX = 0.0;
    double pasteOffsetY = 0.0;
    double pasteScale = 1.0;
    double storedAngle = 0.0;
    gExtents storedWindow;
    int32_t targetRows = 0;
    int32_t targetColumns = 0;
    bool quarterTurn = false;
    TPicture** drawTarget = nullptr;  // slot of the picture the draw handlers paint into
    rastGC gc{};
    int32_t rasterizeColor = 1;

    // ---- display ----
    DisplayCallbacks display;
    int32_t foreground = 0;
    int32_t background = 0;
    int32_t highlight = 0;
    reditColorFn colorCallback = nullptr;
    int32_t drawFirst = 0;
    int32_t drawSecond = 0;
    bool layerRedraw = true;
    gExtents viewport;
    int32_t canvasRows = 0;
    int32_t canvasColumns = 0;
    int32_t canvasOffsetX = 0;
    int32_t canvasOffsetY = 0;

    // ---- the call trace ----
    bool traceDecided = false;  // the trace variable has been looked at
    bool traceOff = false;      // it was missing at the first call: no trace for good
    bool traceHeaderPending = true;
    std::string tracePath;

    // ---- files ----
    reditSaveFn saveProgress = nullptr;  // the save callback while a save writes

    // ---- defaults ----
    double defaultRowDpi = kDefaultDpi;
    double defaultColumnDpi = kDefaultDpi;

    // ---- raster layers ----
    std::vector<RasterLayer*> layers;
    RasterLayer* layer = nullptr;  // the current layer
    int32_t layerIndex = 0;
};

// The one edit state of the module.
reditSession& Session();
// Puts the edit state back as at module load, freeing every picture (for tests).
void ResetSession();

// ---- layer table ----
RasterLayer* reditGetLayer(int32_t index);
RasterLayer* reditGetOrCreateLayer(int32_t index);
bool reditLoadLayerView(int32_t index);

// Copies a view, viewport and canvas, between the records that keep one: the zoom packets, the
// edit state and the raster layers.
template <typename From, typename To>
void CopyView(const From& from, To& to) {
    to.viewport = from.viewport;
    to.canvasRows = from.canvasRows;
    to.canvasColumns = from.canvasColumns;
    to.canvasOffsetX = from.canvasOffsetX;
    to.canvasOffsetY = from.canvasOffsetY;
}
void reditFreeCurrentLayer();

// ---- pictures ----
void reditFreeWorkImages();
bool reditAllocWorkImages();
void reditFreeCurrentImage();
// Exchanges the current-image and selection-image slots.
void reditExchangeSlots();
// Gives every picked pixel back to the current image and closes the pick, before an operation
// that clears or frees the selection. 0 or 27.
int32_t reditReturnPickedPixels();
// Places `image` in a frame of the reference's size with its lower-left corner at `offset`;
// the picture in hand is freed and null returned on failure.
TPicture* reditAlignImageHeight(TPicture* image, TPicture* reference, gPoint offset);

// ---- colours ----
void reditSetDrawColors(int32_t first, int32_t second);

// ---- light operations of the state ----
int32_t reditOpFunction(const reditFunction* packet);
int32_t reditOpColor(const reditColor* packet);
int32_t reditOpPanic();
int32_t reditOpGetDefaults(reditDefaults* packet);
int32_t reditOpSetDefaults(const reditDefaults* packet);
int32_t reditOpSetCurrentLayer(const reditCurRastLayer* packet);
int32_t reditOpSetLayerVisible(const reditLayerVisible* packet);
int32_t reditOpSetLayerColor(const reditLayerColor* packet);
int32_t reditOpSetLayerInsert(const reditLayerInsert* packet);
int32_t reditOpLayerStatus(reditLayerStatus* packet);
int32_t reditOpResetDpi(const reditResetDPI* packet);

}  // namespace zun::kestrix
