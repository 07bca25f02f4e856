// The edit state, the raster layer table and the light operations that set state without
// touching pixels: display callbacks, colours, default resolution, layers, the layer report, the
// resolution reset and REDIT_PANIC.
#include "toolkit/kestrix/edit/edit_state.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <set>

#include "toolkit/kestrix/edit/edit_handlers.h"
#include "toolkit/kestrix/edit/edit_pictures.h"

namespace zun::kestrix {

namespace {

// Frees every picture of the edit state when the module goes away.
struct SessionReleaser {
    ~SessionReleaser() { ResetSession(); }
};

}  // namespace

reditSession& Session() {
    static reditSession session;
    static SessionReleaser releaser;  // destroyed first, while the session still stands
    return session;
}

void ResetSession() {
    reditSession& s = Session();
    // Every picture and header block once, whichever slots and layers share it.
    std::set<TPicture*> pictures{s.current, s.selection, s.work1, s.work2, s.pasteBuffer};
    std::set<void*> headers{s.header};
    for (RasterLayer* layer : s.layers) {
        if (!layer) continue;
        pictures.insert(layer->image);
        headers.insert(layer->header);
        delete layer;
    }
    for (TPicture* picture : pictures) {
        if (picture) rastFreeImage(picture);
    }
    for (void* header : headers) std::free(header);
    s = reditSession{};
}

// ---------------------------------------------------------------------------------------------
// Layer table

RasterLayer* reditGetLayer(int32_t index) {
    const reditSession& s = Session();
    if (index < 0 || index >= static_cast<int32_t>(s.layers.size())) return nullptr;
    return s.layers[static_cast<size_t>(index)];
}

namespace {

// Appends one empty entry, growing the array by kLayerTableStep entries at a time.
bool reditGrowLayerTable() {
    reditSession& s = Session();
    try {
        if (s.layers.size() % kLayerTableStep == 0)
            s.layers.reserve(s.layers.size() + kLayerTableStep);
        s.layers.push_back(nullptr);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

RasterLayer* reditGetOrCreateLayer(int32_t index) {
    if (index < 0) return nullptr;  // no such layer can exist
    reditSession& s = Session();
    while (index >= static_cast<int32_t>(s.layers.size())) {
        if (!reditGrowLayerTable()) return nullptr;
    }
    RasterLayer*& entry = s.layers[static_cast<size_t>(index)];
    if (!entry) entry = new (std::nothrow) RasterLayer{};
    return entry;
}

bool reditLoadLayerView(int32_t index) {
    const RasterLayer* layer = reditGetLayer(index);
    if (!layer) return false;
    CopyView(*layer, Session());
    return true;
}

void reditFreeCurrentLayer() {
    reditSession& s = Session();
    reditFreeCurrentImage();
    if (s.layer) {
        delete s.layer;
        if (s.layerIndex >= 0 && s.layerIndex < static_cast<int32_t>(s.layers.size()))
            s.layers[static_cast<size_t>(s.layerIndex)] = nullptr;
        s.layer = nullptr;
    }
    while (!s.layers.empty() && s.layers.back() == nullptr) s.layers.pop_back();
    if (s.layers.empty()) s.layers.shrink_to_fit();
}

// ---------------------------------------------------------------------------------------------
// Pictures

void reditFreeWorkImages() {
    reditSession& s = Session();
    s.workImagesUnused = false;
    Free(s.selection);
    Free(s.work1);
    Free(s.work2);
}

bool reditAllocWorkImages() {
    reditSession& s = Session();
    reditFreeWorkImages();
    if (!s.current) return false;
    s.work1 = NewLike(s.current);
    if (!s.work1) return false;
    s.work2 = NewLike(s.current);
    if (!s.work2) return false;
    s.selection = NewLike(s.current);
    if (!s.selection) return false;
    s.workImagesUnused = UndoProtectOff(s.selection);
    return s.workImagesUnused;
}

void reditFreeCurrentImage() {
    reditSession& s = Session();
    reditFreeWorkImages();
    Free(s.current);
    std::free(s.header);
    s.header = nullptr;
    if (s.layer) {
        s.layer->image = nullptr;
        s.layer->header = nullptr;
    }
    s.currentFormat = 0;
}

void reditExchangeSlots() {
    reditSession& s = Session();
    std::swap(s.current, s.selection);
}

int32_t reditReturnPickedPixels() {
    reditSession& s = Session();
    const bool held = s.pickOpen || s.mergedPick;
    s.mergedPick = false;
    if (!held || s.pickCount == 0 || !s.current || !s.selection) {
        s.pickOpen = false;
        return REDIT_OK;
    }
    reditBeginEdit();
    if (s.selectMode == kSelectRemove) reditExchangeSlots();
    UndoOff(s.current);
    UndoOff(s.selection);
    bool done = true;
    if (s.entityPick) {
        done = OrConsume(s.current, s.work1);
    } else if (s.speckleMode && s.speckleColor == kSpeckleWhite) {
        Clear(s.selection);  // white-speck fills never left the image
    } else {
        done = OrConsume(s.current, s.selection);
    }
    s.pickOpen = false;
    s.speckleMode = false;
    s.entityPick = false;
    s.selectMode = kSelectNone;
    return done ? REDIT_OK : REDIT_NO_MEMORY;
}

TPicture* reditAlignImageHeight(TPicture* image, TPicture* reference, gPoint offset) {
    if (!image || !reference) return nullptr;
    const double width = rastGetImageWidth(reference);
    const double height = rastGetImageHeight(reference);
    const double shiftY = offset.y - rastGetImageHeight(image);
    auto translate = [&](double dx, double dy) {
        if (!rastTranslateImageData(image, dx, dy, 0)) {
            rastFreeImage(image);
            image = nullptr;
        }
        return image != nullptr;
    };
    auto resize = [&](double rows, double columns) {
        TPicture* resized = rastResizeImage(image, rows, columns);
        if (!resized) {
            rastFreeImage(image);
            image = nullptr;
        } else {
            image = resized;
        }
        return image != nullptr;
    };
    const double keptWidth = rastGetImageWidth(image);
    if (shiftY < 0) {
        if (!translate(0, shiftY) || !resize(height, keptWidth)) return nullptr;
    } else {
        if (!resize(height, keptWidth) || !translate(0, shiftY)) return nullptr;
    }
    if (offset.x < 0) {
        if (!translate(offset.x, 0) || !resize(height, width)) return nullptr;
    } else {
        if (!resize(height, width) || !translate(offset.x, 0)) return nullptr;
    }
    return image;
}

// ---------------------------------------------------------------------------------------------
// Colours

void reditSetDrawColors(int32_t first, int32_t second) {
    reditSession& s = Session();
    s.drawFirst = first;
    s.drawSecond = second;
    if (s.colorCallback && s.layerRedraw) s.colorCallback(first, second);
}

// ---------------------------------------------------------------------------------------------
// Light operations

int32_t reditOpFunction(const reditFunction* packet) {
    if (!packet) return REDIT_OK;
    DisplayCallbacks& d = Session().display;
    d.zoom = packet->zoom;
    d.init = packet->init;
    d.term = packet->term;
    d.rowSink = packet->rowSink;
    d.bitmapSink = packet->bitmapSink;
    d.rowBuffer = packet->rowBuffer;
    d.bitmapBuffer = packet->bitmapBuffer;
    d.context = packet->context;
    return REDIT_OK;
}

inline constexpr int32_t kKeepColor = -1;

int32_t reditOpColor(const reditColor* packet) {
    reditSession& s = Session();
    if (!packet) return REDIT_OK;
    if (packet->foreground != kKeepColor) {
        s.foreground = packet->foreground;
        if (s.layer) s.layer->color = s.foreground;
    }
    if (packet->background != kKeepColor) s.background = packet->background;
    if (packet->highlight != kKeepColor) s.highlight = packet->highlight;
    if (s.layer) s.layer->highlight = s.highlight;
    if (packet->callback) s.colorCallback = packet->callback;
    reditSetDrawColors(s.foreground, s.foreground);
    return REDIT_OK;
}

int32_t reditOpPanic() {
    reditSession& s = Session();
    Free(s.pasteBuffer);
    s.pasteBufferScale = 1.0;
    reditFreeWorkImages();
    if (s.current) {
        UndoReset(s.current);
        UndoDrop(s.current);
    }
    s.imageLost = true;
    return REDIT_DONE_IN_PART;
}

int32_t reditOpGetDefaults(reditDefaults* packet) {
    if (!packet) return REDIT_OK;
    packet->rowDpi = Session().defaultRowDpi;
    packet->columnDpi = Session().defaultColumnDpi;
    return REDIT_OK;
}

int32_t reditOpSetDefaults(const reditDefaults* packet) {
    if (!packet) return REDIT_OK;
    reditSession& s = Session();
    s.defaultRowDpi = packet->rowDpi;
    s.defaultColumnDpi = packet->columnDpi;
    if (s.layer) {
        s.layer->defaultRowDpi = packet->rowDpi;
        s.layer->defaultColumnDpi = packet->columnDpi;
    }
    return REDIT_OK;
}

int32_t reditOpSetCurrentLayer(const reditCurRastLayer* packet) {
    reditSession& s = Session();
    // The record is found (or made) first, so that a failure leaves the state as it was.
    RasterLayer* next = packet ? reditGetOrCreateLayer(packet->layer) : nullptr;
    if (!next) return REDIT_NO_MEMORY;
    // The current layer asked for again keeps the work images just made for its image.
    const bool keepWorkImages = next == s.layer && next->image == s.current && s.workImagesUnused;
    if (s.layer) {
        reditReturnPickedPixels();
        s.layer->image = s.current;
        s.layer->gc = s.gc;
        s.layer->defaultRowDpi = s.defaultRowDpi;
        s.layer->defaultColumnDpi = s.defaultColumnDpi;
        s.layer->header = s.header;
        if (!keepWorkImages) reditFreeWorkImages();
    }
    s.layer = next;
    s.layerIndex = packet->layer;
    s.gc = next->gc;
    s.exchange = false;
    s.current = next->image;
    if (next->image && !keepWorkImages && !reditAllocWorkImages()) return reditIssuePanic();
    if (next->defaultRowDpi != 0) {
        s.defaultRowDpi = next->defaultRowDpi;
        s.defaultColumnDpi = next->defaultColumnDpi;
    }
    s.foreground = next->color;
    s.highlight = next->highlight;
    s.header = next->header;
    reditSetDrawColors(s.foreground, s.foreground);
    reditLoadLayerView(s.layerIndex);
    return REDIT_OK;
}

int32_t reditOpSetLayerVisible(const reditLayerVisible* packet) {
    if (!packet) return REDIT_OK;
    if (RasterLayer* layer = reditGetLayer(packet->layer)) layer->visible = packet->value;
    return REDIT_OK;
}

int32_t reditOpSetLayerColor(const reditLayerColor* packet) {
    if (!packet) return REDIT_OK;
    reditSession& s = Session();
    RasterLayer* layer = reditGetLayer(packet->layer);
    if (!layer) return REDIT_OK;
    layer->color = packet->color;
    layer->highlight = packet->highlight;
    if (layer == s.layer) {
        s.foreground = packet->color;
        s.highlight = packet->highlight;
        reditSetDrawColors(s.foreground, s.foreground);
    }
    return REDIT_OK;
}

int32_t reditOpSetLayerInsert(const reditLayerInsert* packet) {
    if (!packet) return REDIT_OK;
    if (RasterLayer* layer = reditGetLayer(packet->layer)) {
        layer->insertX = packet->origin.x;
        layer->insertY = packet->origin.y;
        layer->inchesPerUnit = packet->inchesPerUnit;
    }
    return REDIT_OK;
}

int32_t reditOpLayerStatus(reditLayerStatus* packet) {
    reditSession& s = Session();
    if (!packet || s.layers.empty()) return kLayerStatusNone;
    int32_t index = -1;
    RasterLayer* found = nullptr;
    for (int32_t i = std::max(packet->layer, 0); i < static_cast<int32_t>(s.layers.size()); ++i) {
        RasterLayer* layer = reditGetOrCreateLayer(i);
        if (layer && layer->image) {
            index = i;
            found = layer;
            break;
        }
    }
    if (!found) {
        found = reditGetOrCreateLayer(s.layerIndex);
        if (!found || !found->image) return kLayerStatusNone;
        index = s.layerIndex;
    }
    packet->layer = index;
    packet->imageWidth = rastGetImageWidth(found->image);
    packet->imageHeight = rastGetImageHeight(found->image);
    packet->imageRowDpi = rastGetImageRowDPI(found->image);
    packet->imageColumnDpi = rastGetImageColumnDPI(found->image);
    packet->worldInsertX = found->insertX;
    packet->worldInsertY = found->insertY;
    packet->inchesPerUnit = found->inchesPerUnit;
    return index == s.layerIndex && found == s.layer ? kLayerStatusCurrent : kLayerStatusOther;
}

int32_t reditOpResetDpi(const reditResetDPI* packet) {
    reditSession& s = Session();
    if (!packet || !s.current || !s.layer || s.layers.empty()) return REDIT_NO_LAYER;
    s.defaultRowDpi = packet->rowDpi;
    s.defaultColumnDpi = packet->columnDpi;
    s.layer->defaultRowDpi = packet->rowDpi;
    s.layer->defaultColumnDpi = packet->columnDpi;
    rastSetImageDPI(s.current, packet->rowDpi, packet->columnDpi);
    reditCurRastLayer again;
    again.layer = s.layerIndex;
    return RasterEdit(REDIT_SET_CUR_RAST_LAYER, &again);
}

}  // namespace zun::kestrix
