// The one door into the raster toolkit's editing operations: `RasterEdit(op, packet)`.
//
// The caller fills the packet record of an operation on its stack, passes the operation code and
// the packet's address (null for operations without one) and receives a small status, 0 on
// success. The engine keeps the edit state (current picture, selection, work pictures, paste
// buffer, raster layers, colours, display callbacks) between calls; the caller keeps nothing of
// the engine's but the status. Non-zero statuses double as the numbers of the messages the host
// shows for them.
//
// Coordinates in packets are pixel coordinates of the current image as doubles: x the column,
// y the row, both from 0, row 0 at the top. Angles are radians, resolutions dots per inch (row
// resolution first), int widths and sizes pixels. Fields marked "out" are written by the engine,
// "in/out" both; every other field is read only. File names are NUL-terminated narrow strings.
#pragma once

#include <cstdint>

#include "toolkit/kestrix/rast/packet_geometry.h"
#include "toolkit/recognition/recognition.h"

// ---------------------------------------------------------------------------------------------
// Operation codes. Codes not listed (below 2, 18, 20, 40, 43, 65, 83, above 113) name no
// operation and have no effect; 24, 44 and 60 are named but have no effect either.
enum reditOperation : int32_t {
    REDIT_LOAD = 2,
    REDIT_WINDOW = 3,
    REDIT_ERASE = 4,
    REDIT_SAVE = 5,
    REDIT_POLYGON = 6,
    REDIT_MOVE = 7,
    REDIT_PASTE = 8,
    REDIT_LINE = 9,
    REDIT_COPY = 10,
    REDIT_CUT = 11,
    REDIT_ARC = 12,
    REDIT_ROTATE = 13,
    REDIT_CIRCLE = 14,
    REDIT_SPECKLE = 15,
    REDIT_PREVIOUS = 16,
    REDIT_ALL = 17,
    REDIT_OBJECT = 19,
    REDIT_SCALE = 21,
    REDIT_CROP = 22,
    REDIT_FLIP = 23,
    REDIT_CANVAS = 24,
    REDIT_ADD = 25,
    REDIT_UNDO = 26,
    REDIT_REDRAW = 27,
    REDIT_UNPICK = 28,
    REDIT_STATUS = 29,
    REDIT_FUNCTION = 30,
    REDIT_REMOVE = 31,
    REDIT_CLEAR = 32,
    REDIT_COLOR = 33,
    REDIT_CANCEL = 34,
    REDIT_ZOOM = 35,
    REDIT_PICK_SELECT = 36,
    REDIT_PICK_CUT = 37,
    REDIT_PLINE = 38,
    REDIT_APPLY = 39,
    REDIT_CREATE = 41,
    REDIT_MERGE = 42,
    REDIT_REPLACE = 44,
    REDIT_SPECK_END = 45,
    REDIT_DESKEW = 46,
    REDIT_CLOSE = 47,
    REDIT_SAVE_SELECTION = 48,
    REDIT_SCALE_SELECTION = 49,
    REDIT_ZOOM_SELECTION = 50,
    REDIT_BEGIN_RASTERIZE = 51,
    REDIT_END_RASTERIZE = 52,
    REDIT_PANIC = 53,
    REDIT_GET_DEFAULTS = 54,
    REDIT_SET_DEFAULTS = 55,
    REDIT_SET_CUR_RAST_LAYER = 56,
    REDIT_SET_LAYER_VISIBLE = 57,
    REDIT_SET_COLOR_BY_LAYER = 58,
    REDIT_SET_INSERT_BY_LAYER = 59,
    REDIT_ROTATE_ALL = 60,
    REDIT_CONVERT = 61,
    REDIT_INVERT = 62,
    REDIT_RESIZE = 63,
    REDIT_TURN = 64,
    REDIT_MIRROR = 66,
    REDIT_PICK_ENT = 67,
    REDIT_PICK_SHOW_ENT = 68,
    REDIT_VIEW = 69,
    REDIT_POINT = 70,
    REDIT_SNAP = 71,
    REDIT_BOUNDS = 72,
    REDIT_RECT_ARRAY = 73,
    REDIT_POLAR_ARRAY = 74,
    REDIT_CROSSING = 75,
    REDIT_PCROSSING = 76,
    REDIT_INSIDE = 77,
    REDIT_PINSIDE = 78,
    REDIT_LAYER = 79,
    REDIT_TEXTLINE = 80,
    REDIT_TEXTWINDOW = 81,
    REDIT_CONVERT_TEXT = 82,
    REDIT_CONTOUR = 84,
    REDIT_CONTOURIOP = 85,
    REDIT_EDGE = 86,
    REDIT_LAYER_STATUS = 87,
    REDIT_LAYER_ZOOM = 88,
    REDIT_TRAIN_TEXT = 89,
    REDIT_TEXT_ICR_INIT = 90,
    REDIT_TEXT_ICR_OPEN = 91,
    REDIT_TEXT_ICR_TRAIN = 92,
    REDIT_TEXT_ICR_SAVE = 93,
    REDIT_TEXT_ICR_CLOSE = 94,
    REDIT_WIDTH = 95,
    REDIT_SPECKLE_SIZE = 96,
    REDIT_FONT = 97,
    REDIT_TEXT_WORD_INIT = 98,
    REDIT_TEXT_WORD_SAVE = 99,
    REDIT_TEXT_TOUCH_INIT = 100,
    REDIT_GET_ROW = 101,
    REDIT_PUT_ROW = 102,
    REDIT_WARP = 103,
    REDIT_HIGHLIGHT_REDRAW = 104,
    REDIT_FOREGROUND_REDRAW = 105,
    REDIT_AUTODESKEW = 106,
    REDIT_AUTOCLEAN = 107,
    REDIT_AUTOCLEANIOP = 108,
    REDIT_CENTER = 109,
    REDIT_OUTSIDE_WINDOW = 110,
    REDIT_TEXTIOP = 111,
    REDIT_TEXT_EXTRACT = 112,
    REDIT_RESET_DPI = 113,
};

// ---------------------------------------------------------------------------------------------
// Status codes. `REDIT_LAYER_STATUS` answers 0, 1 or 2 as a result, not a status; `REDIT_CUT`
// into the paste buffer may answer the toolkit's last error number; the recognition operations
// may answer what the recognition engine answers.
enum reditStatusCode : int32_t {
    REDIT_OK = 0,                 // success, or nothing to do
    REDIT_DONE_IN_PART = 1,       // the image is intact but work pictures were lost, or part done
    REDIT_WORDS_STOPPED = 2,      // reading the word lists stopped part way
    REDIT_WRITE_FAILED = 6,       // writing a file failed
    REDIT_NOTHING_FOUND = 7,      // nothing found to act on
    REDIT_SIZE_OUT_OF_RANGE = 9,  // size out of the toolkit's range
    REDIT_NO_PREVIOUS = 14,       // no previous selection to recall
    REDIT_PICK_IS_OPEN = 15,      // a pick is already open
    REDIT_CANNOT_UNPICK = 17,     // the last pick cannot be undone
    REDIT_NOTHING_PICKED = 18,    // nothing is picked
    REDIT_NO_FILE = 19,           // file name empty or file not opened
    REDIT_NO_IMAGE = 20,        // no current image, no such layer, or no black pixel near the point
    REDIT_IMAGE_LOST = 21,      // the current image was lost after a memory failure
    REDIT_DRAW_NO_MEMORY = 22,  // drawing ran out of memory
    REDIT_BAD_SIZE = 23,        // size or resolution not valid
    REDIT_FAILED = 24,          // failed for a reason other than memory or size
    REDIT_READ_FAILED = 25,     // reading the image file failed
    REDIT_READ_WARNINGS = 26,   // the image was read with warnings
    REDIT_NO_MEMORY = 27,       // out of memory
    REDIT_TURN_FAILED = 28,     // turning the image for writing failed
    REDIT_BAD_SCALE = 29,       // scale or resolution of the selection not valid
    REDIT_NO_LAYER = 31,        // no current image or no current layer
};

// Answers of `REDIT_LAYER_STATUS`.
inline constexpr int32_t kLayerStatusNone = 0;     // no layer with an image
inline constexpr int32_t kLayerStatusOther = 1;    // a layer other than the current one
inline constexpr int32_t kLayerStatusCurrent = 2;  // the current layer

// The reserved file name of `REDIT_CUT` and `REDIT_PASTE` that means the in-memory paste buffer.
inline constexpr const char* kPasteBufferName = "PasteBuffer";

// Length of the file name fields, terminator included.
inline constexpr int32_t kReditNameLength = 256;

// ---------------------------------------------------------------------------------------------
// Callbacks.

// Progress of a file read: the number of rows and the row reached; 0 cancels the read.
using reditLoadFn = int32_t (*)(int32_t rows, int32_t row);
// The host's save callback. Called with row 0 and `data` the address of a `const char*`, it hands
// back the name the image is finally to have; otherwise it reports progress (rows written so far,
// `data` null) and 0 cancels.
using reditSaveFn = int32_t (*)(int32_t row, void* data);
// The colour pair that the rows painted next stand for.
using reditColorFn = void (*)(int32_t first, int32_t second);
// Zoom callback: one black run of an output row, columns inclusive.
using reditZoomFn = void (*)(int32_t firstColumn, int32_t lastColumn, int32_t row);
// Display start: once per pass; 0 ends the pass at once.
using reditDisplayInitFn = int32_t (*)(void* context, int32_t firstRow, int32_t firstColumn,
                                       int32_t rows, int32_t columns);
// Display end: once per pass.
using reditDisplayTermFn = int32_t (*)(void* context);
// Row sink: the row's run list has been written into the row buffer; returns the buffer for the
// next row, or null to end the pass.
using reditRowSinkFn = int32_t* (*)(void* context);
// Bitmap sink: as the row sink, with the row as 32-bit words in the bitmap buffer.
using reditBitmapSinkFn = uint32_t* (*)(void* context);
// Vector output of the vectorising runs: the vector's type and its values in 1/1024 pixel.
using reditVectorFn = int32_t (*)(int32_t type, const int32_t* values);
// The recognition packets carry the recognition engine's own callbacks (recognition.h): the
// strings found at one orientation, and the character and word questions.

// ---------------------------------------------------------------------------------------------
// Packets, one per operation family, fields in their defined order.

struct reditLoad {  // REDIT_LOAD
    char fileName[kReditNameLength] = {};
    double angle = 0.0;   // rotation applied after reading; 0 for none
    int32_t format = 0;   // raster format number, 0 to detect
    double rowDpi = 0.0;  // when both resolutions are non-zero the file is read scaled to them
    double columnDpi = 0.0;
    reditLoadFn callback = nullptr;
};

struct reditSave {  // REDIT_SAVE
    char fileName[kReditNameLength] = {};
    double angle = 0.0;  // the file is written turned by this angle
    int32_t format = 0;
    reditSaveFn callback = nullptr;
};

struct reditSaveSelection {  // REDIT_SAVE_SELECTION
    char fileName[kReditNameLength] = {};
    int32_t format = 0;
};

struct reditCut {                          // REDIT_CUT
    char fileName[kReditNameLength] = {};  // kPasteBufferName for the paste buffer
    gExtents window;                       // in/out: rounded and clamped
    int32_t format = 0;
};

struct reditPaste {                        // REDIT_PASTE
    char fileName[kReditNameLength] = {};  // kPasteBufferName for the paste buffer
    gPoint insert;                         // lower-left corner of the pasted picture
    int32_t format = 0;
    double rowDpi = 0.0;  // 0 in either resolution pastes unscaled
    double columnDpi = 0.0;
};

struct reditCreate {  // REDIT_CREATE
    double width = 0.0;
    double height = 0.0;
    double rowDpi = 0.0;
    double columnDpi = 0.0;
};

struct reditStatus {  // REDIT_STATUS, all out; zero without a current image
    double width = 0.0;
    double height = 0.0;
    double rowDpi = 0.0;
    double columnDpi = 0.0;
    int32_t format = 0;  // raster format number of the file the image came from
};

struct reditRow {  // REDIT_GET_ROW, REDIT_PUT_ROW
    int32_t row = 0;
    uint32_t* words = nullptr;  // (width + 31) / 32 words, leftmost pixel in the top bit of byte 0
};

struct reditWindow {  // REDIT_WINDOW, REDIT_CROSSING, REDIT_INSIDE, REDIT_OUTSIDE_WINDOW
    gExtents extents;
};

struct reditPolygon {  // REDIT_POLYGON, REDIT_PCROSSING, REDIT_PINSIDE, REDIT_FONT
    gPolygon poly;
};

struct reditLine {  // REDIT_LINE
    gLine source;
    gLine fitted;       // out: the traced line of a line pick
    int32_t width = 0;  // in: pen width of a drawn line; out: width a line pick measured
};

struct reditArc {  // REDIT_ARC
    gArc source;
    gArc fitted;  // out
    int32_t width = 0;
};

struct reditCircle {  // REDIT_CIRCLE
    gCircle source;
    gCircle fitted;  // out
    int32_t width = 0;
};

struct reditPline {  // REDIT_PLINE
    gPolyline source;
    int32_t width = 0;
};

// REDIT_POINT, REDIT_CONTOURIOP, REDIT_WIDTH, REDIT_SPECKLE_SIZE, REDIT_CENTER, REDIT_OBJECT
struct reditPoint {
    gPoint source;
    int32_t width = 0;  // in for drawing a point; out for REDIT_WIDTH and REDIT_SPECKLE_SIZE
};

struct reditMove {  // REDIT_MOVE
    gPoint from;
    gPoint to;
    int32_t preserve = 0;  // non-zero keeps the source pixels
};

struct reditCopy {  // REDIT_COPY
    gPoint from;
    gPoint to;
};

struct reditRotate {  // REDIT_ROTATE
    double angle = 0.0;
    gPoint point;
    int32_t preserve = 0;
};

struct reditScale {         // REDIT_SCALE
    double scanline = 1.0;  // factor along y
    double pixel = 1.0;     // factor along x
    gPoint point;
    int32_t preserve = 0;
};

struct reditMirror {  // REDIT_MIRROR
    double angle = 0.0;
    gPoint point;
    int32_t preserve = 0;
};

struct reditRectArray {  // REDIT_RECT_ARRAY
    int32_t columns = 1;
    int32_t rows = 1;
    double xStep = 0.0;
    double yStep = 0.0;
};

struct reditPolarArray {  // REDIT_POLAR_ARRAY
    int32_t items = 1;
    gPoint basePoint;
    gPoint dataPoint;
    double angle = 0.0;  // step angle
    int32_t rotate = 0;  // non-zero turns each item
};

struct reditDeskew {     // REDIT_DESKEW
    double angle = 0.0;  // angle of the reference line
    gPoint point;        // centre of the turn
};

struct reditScaleSelection {  // REDIT_SCALE_SELECTION
    gExtents window;          // in/out: shortened to what fits the target
    double scanline = 1.0;
    double pixel = 1.0;
    double rowDpi = 0.0;
    double columnDpi = 0.0;
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t fit = 0;
    double angle = 0.0;
};

struct reditZoomSelection {  // REDIT_ZOOM_SELECTION
    double rowDpi = 0.0;
    double columnDpi = 0.0;
    reditZoomFn function = nullptr;
};

struct reditCrop {    // REDIT_CROP
    gExtents window;  // in/out: normalised
};

// Values of `reditFlip::type`.
inline constexpr int32_t kFlipRows = 1;     // rows reversed
inline constexpr int32_t kFlipColumns = 2;  // columns reversed

struct reditFlip {  // REDIT_FLIP
    int32_t type = 0;
};

struct reditTurn {  // REDIT_TURN
    double angle = 0.0;
};

struct reditResize {  // REDIT_RESIZE
    double width = 0.0;
    double height = 0.0;
    gPoint origin;  // the contents are shifted by this much
};

struct reditCanvas {  // REDIT_CANVAS (no effect)
    double width = 0.0;
    double height = 0.0;
};

struct reditRotateAll {  // REDIT_ROTATE_ALL (no effect)
    double angle = 0.0;
    gPoint point;
};

// Values of `reditSpeckle::mode`.
inline constexpr int32_t kSpeckleWhite = 0;  // white specks are filled
inline constexpr int32_t kSpeckleBlack = 1;  // black specks are removed

struct reditSpeckle {  // REDIT_SPECKLE
    double height = 0.0;
    double width = 0.0;
    int32_t mode = kSpeckleBlack;
};

struct reditBeginRasterize {  // REDIT_BEGIN_RASTERIZE
    int32_t color = 1;        // non-zero draws black, 0 white
};

struct reditColor {  // REDIT_COLOR; -1 keeps a colour, a null callback the current one
    int32_t foreground = -1;
    int32_t background = -1;
    int32_t highlight = -1;
    reditColorFn callback = nullptr;
};

struct reditFunction {  // REDIT_FUNCTION
    reditZoomFn zoom = nullptr;
    reditDisplayInitFn init = nullptr;
    reditDisplayTermFn term = nullptr;
    reditRowSinkFn rowSink = nullptr;
    reditBitmapSinkFn bitmapSink = nullptr;
    int32_t* rowBuffer = nullptr;
    uint32_t* bitmapBuffer = nullptr;
    void* context = nullptr;
};

struct reditZoom {      // REDIT_ZOOM
    gExtents viewport;  // image pixels
    int32_t canvasRows = 0;
    int32_t canvasColumns = 0;
    int32_t canvasOffsetX = 0;
    int32_t canvasOffsetY = 0;
};

struct reditLayerZoom {  // REDIT_LAYER_ZOOM
    gExtents viewport;
    int32_t canvasRows = 0;
    int32_t canvasColumns = 0;
    int32_t canvasOffsetX = 0;
    int32_t canvasOffsetY = 0;
    int32_t layer = 0;
};

struct reditBounds {     // REDIT_BOUNDS, out; an all-zero window is empty
    gExtents image;      // the unselected black pixels
    gExtents selection;  // the selected black pixels
};

struct reditDefaults {  // REDIT_GET_DEFAULTS (out), REDIT_SET_DEFAULTS
    double rowDpi = 0.0;
    double columnDpi = 0.0;
};

struct reditResetDPI {  // REDIT_RESET_DPI
    double rowDpi = 0.0;
    double columnDpi = 0.0;
};

struct reditCurRastLayer {  // REDIT_SET_CUR_RAST_LAYER
    int32_t layer = 0;
};

struct reditLayerVisible {  // REDIT_SET_LAYER_VISIBLE
    int32_t value = 1;
    int32_t layer = 0;
};

struct reditLayerColor {  // REDIT_SET_COLOR_BY_LAYER
    int32_t color = 0;
    int32_t highlight = 0;
    int32_t layer = 0;
};

struct reditLayerInsert {  // REDIT_SET_INSERT_BY_LAYER
    int32_t layer = 0;
    double inchesPerUnit = 0.0;
    gPoint origin;
};

struct reditLayerStatus {     // REDIT_LAYER_STATUS
    double imageWidth = 0.0;  // out, the seven doubles
    double imageHeight = 0.0;
    double imageRowDpi = 0.0;
    double imageColumnDpi = 0.0;
    double worldInsertX = 0.0;
    double worldInsertY = 0.0;
    double inchesPerUnit = 0.0;
    int32_t layer = 0;  // in/out: the first layer to look at, then the layer reported
};

// Bits of `reditSnap::mode` and values of `reditSnap::type`.
inline constexpr uint32_t kSnapEndPoint = 1;
inline constexpr uint32_t kSnapIntersection = 2;
inline constexpr uint32_t kSnapNearest = 4;
inline constexpr uint32_t kSnapPixelEdge = 8;

struct reditSnap {  // REDIT_SNAP
    gPoint source;
    int32_t mode = 0;
    double aperture = 0.0;   // pixels
    double tolerance = 0.0;  // the host passes 0
    gPoint result;           // out: offset from the source to the snap point
    uint32_t type = 0;       // in/out: kinds asked for, then the kind found
};

struct reditConvert {  // REDIT_CONVERT
    double orthoTolerance = 0.0;
    int32_t orthoUseWidth = 0;
    double gridTolerance = 0.0;
    int32_t gridUseWidth = 0;
    int32_t composedSegments = 0;
    reditVectorFn function = nullptr;
    int32_t promoteAlignments = 0;
    int32_t arrowheads = 0;  // arrowhead recognition flag
    int32_t promotionOption = 0;
    int32_t rectifyOption = 0;
    int32_t erase = 0;           // non-zero removes the converted raster
    int32_t alignmentWidth = 0;  // passed on only while promoteAlignments is non-zero
    gPolygon rectifyInfo;
};

struct reditContour {  // REDIT_CONTOUR
    double lineWidthMax = 0.0;
    const double* widthTable = nullptr;
    double smoothing = 0.0;
    double textOption = 0.0;
    int32_t composeSegments = 0;
    int32_t layerFill = 0;
    int32_t textString = 0;
    reditVectorFn function = nullptr;
    int32_t erase = 0;
    uint8_t units = 0;
};

// Values of `reditEdge::mode`.
inline constexpr int32_t kEdgeIntoImage = 1;
inline constexpr int32_t kEdgeConvert = 2;
inline constexpr int32_t kEdgeContour = 3;

struct reditEdge {  // REDIT_EDGE
    int32_t mode = kEdgeIntoImage;
    void* packet = nullptr;  // a reditConvert (mode 2) or reditContour (mode 3)
};

struct reditTextConvert {         // REDIT_CONVERT_TEXT
    double char_alignment = 0.0;  // used truncated toward zero
    double spacesize = 0.0;
    double recogthresh = 0.0;  // used truncated toward zero
    char** ambiguous = nullptr;
    int32_t numAmbiguous = 0;
    zun::recognition::StringCallbackFn callback = nullptr;
    int32_t icrflag = 0;
    int32_t delraster = 0;  // non-zero removes the recognised raster
    int32_t maxSpaces = 0;
    int32_t minCharSize = 0;
    int32_t maxCharSize = 0;
    zun::recognition::CharVerifyFn ptrVerifyFunction = nullptr;
    int32_t wordflag = 0;
    int32_t wordlowsim = 0;
    int32_t wordhighsim = 0;
    zun::recognition::WordVerifyFn ptrWordVerifyFunction = nullptr;
    int32_t touchflag = 0;
};

struct reditTextLine {  // REDIT_TEXTLINE
    gLine SourceLine;
    uint32_t CharSizeMin = 0;
    uint32_t CharSizeMax = 0;
};

struct reditTextWindow {  // REDIT_TEXTWINDOW
    gExtents Window;
    uint32_t CharSizeMin = 0;
    uint32_t CharSizeMax = 0;
};

struct reditTextTrain {  // REDIT_TRAIN_TEXT
    int32_t numOrients = 0;
    int16_t* SearchOrientations = nullptr;
    int32_t numChars = 0;
    char** SearchChars = nullptr;  // numChars texts
    zun::recognition::CharVerifyFn ptrVerifyFunction = nullptr;
};

struct reditICRInit {  // REDIT_TEXT_ICR_INIT
    int16_t* orientations = nullptr;
    int32_t numOfOrients = 0;
};

struct reditICROpen {  // REDIT_TEXT_ICR_OPEN
    int32_t loadAnyFile = 0;
    const char* fileName = nullptr;
    int32_t fileID = 0;         // out
    int32_t numOfChars = 0;     // out
    int32_t failureReason = 0;  // out
};

struct reditICRTrain {  // REDIT_TEXT_ICR_TRAIN
    int32_t fileID = 0;
    int32_t trainOn = 0;
};

struct reditICRSave {  // REDIT_TEXT_ICR_SAVE
    const char* fileName = nullptr;
    int32_t fileID = 0;
    int32_t numOfChars = 0;  // out
};

struct reditICRClose {  // REDIT_TEXT_ICR_CLOSE
    int32_t fileID = 0;
};

struct reditTextWordInit {  // REDIT_TEXT_WORD_INIT
    int32_t dictCount = 0;
    char** dictNameList = nullptr;
    int32_t* errorFlagList = nullptr;  // out: one flag per dictionary, 1 when it failed
    int32_t trainIndex = 0;
    const char* simFileName = nullptr;
};

struct reditTextWordSave {   // REDIT_TEXT_WORD_SAVE
    int32_t numOfWords = 0;  // out
};

struct reditTextTouchInit {  // REDIT_TEXT_TOUCH_INIT
    const char* cfgFileName = nullptr;
    const char* refFileName = nullptr;
};

struct reditClean {  // REDIT_AUTOCLEAN, REDIT_AUTOCLEANIOP
    int32_t mode = 0;
};

// Values of `reditWarp::mode`.
inline constexpr int32_t kWarpMapAndFill = 1;
inline constexpr int32_t kWarpMapOnly = 2;

struct reditWarp {  // REDIT_WARP. The engine divides both point arrays in place.
    int32_t mode = kWarpMapAndFill;
    int32_t count = 0;
    gPoint* source = nullptr;       // where the features lie now
    gPoint* destination = nullptr;  // where they must go
};

// ---------------------------------------------------------------------------------------------

// Runs one operation. Returns a `reditStatusCode`, or the result that an operation defines for
// itself (`REDIT_LAYER_STATUS`). Handlers call it recursively; a recursive call behaves as any.
int32_t RasterEdit(int32_t op, void* packet);

// Merges raster layer `b` into raster layer `a` (a := a OR b) when both have pictures of the same
// size and resolution. Called directly by the host, outside `RasterEdit`. 0, 20 or 27.
int32_t reditMergeLayers(int32_t a, int32_t b);

// The toolkit's diagnostic hook: does nothing and returns 0.
int32_t reditDebugMessage(const char* text, int32_t level);
