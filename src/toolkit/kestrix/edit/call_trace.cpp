// The call trace: every RasterEdit call written as the source text that would replay it (the
// packet's fields assigned through their field macros, then the call), appended to the file
// named by the environment variable VODIRIDU.
//
// The variable is looked at on the first call only: set, every call of the module's life is
// traced; unset, tracing stays off for good at the cost of one flag test. The file is opened and
// closed for each call, so that it is complete whatever becomes of the process.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "toolkit/kestrix/edit/edit_handlers.h"

namespace zun::kestrix {

// Copies a name doubling every backslash, so that it stands as a string literal.
std::string reditTraceEscape(const char* in) {
    std::string out;
    for (const char* c = in; c && *c; ++c) {
        out += *c;
        if (*c == '\\') out += '\\';
    }
    return out;
}

namespace {

// The lines of one call.
class TraceWriter {
public:
    explicit TraceWriter(std::FILE* file) : f_(file) {}

    void Line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        std::fputs("    ", f_);
        va_list args;
        va_start(args, format);
        std::vfprintf(f_, format, args);
        va_end(args);
        std::fputc('\n', f_);
    }
    void Raw(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        std::vfprintf(f_, format, args);
        va_end(args);
    }
    void Int(const char* field, const char* var, int32_t v) {
        Line("%s(&%s) = %d;", field, var, v);
    }
    void Double(const char* field, const char* var, double v) {
        Line("%s(&%s) = %f;", field, var, v);
    }
    void Angle(const char* field, const char* var, double v) {
        Line("%s(&%s) = %3.22f;", field, var, v);
    }
    void Name(const char* field, const char* var, const char* name) {
        Line("strcpy(%s(&%s), \"%s\");", field, var, reditTraceEscape(name).c_str());
    }
    void Role(const char* field, const char* var, bool given, const char* role) {
        Line("%s(&%s) = %s;", field, var, given ? role : "0");
    }
    void Point(const char* field, const char* var, const gPoint& p) {
        Line("G_XPOINT(&%s(&%s)) = %f;", field, var, p.x);
        Line("G_YPOINT(&%s(&%s)) = %f;", field, var, p.y);
    }
    void Extents(const char* field, const char* var, const gExtents& e) {
        Line("G_EXTENTS_XMIN(&%s(&%s)) = %f;", field, var, e.xmin);
        Line("G_EXTENTS_YMIN(&%s(&%s)) = %f;", field, var, e.ymin);
        Line("G_EXTENTS_XMAX(&%s(&%s)) = %f;", field, var, e.xmax);
        Line("G_EXTENTS_YMAX(&%s(&%s)) = %f;", field, var, e.ymax);
    }
    void LineGeometry(const char* field, const char* var, const gLine& l) {
        Line("G_LINE_X1(&%s(&%s)) = %f;", field, var, l.x1);
        Line("G_LINE_Y1(&%s(&%s)) = %f;", field, var, l.y1);
        Line("G_LINE_X2(&%s(&%s)) = %f;", field, var, l.x2);
        Line("G_LINE_Y2(&%s(&%s)) = %f;", field, var, l.y2);
    }
    void Circle(const char* field, const char* var, const gCircle& c) {
        Line("G_CIRC_XCENTER(&%s(&%s)) = %f;", field, var, c.xcenter);
        Line("G_CIRC_YCENTER(&%s(&%s)) = %f;", field, var, c.ycenter);
        Line("G_CIRC_RADIUS(&%s(&%s)) = %f;", field, var, c.radius);
    }
    void Arc(const char* field, const char* var, const gArc& a) {
        Line("G_ARC_XCENTER(&%s(&%s)) = %f;", field, var, a.xcenter);
        Line("G_ARC_YCENTER(&%s(&%s)) = %f;", field, var, a.ycenter);
        Line("G_ARC_RADIUS(&%s(&%s)) = %f;", field, var, a.radius);
        Line("G_ARC_STANGLE(&%s(&%s)) = %3.22f;", field, var, a.stangle);
        Line("G_ARC_ENDANGLE(&%s(&%s)) = %3.22f;", field, var, a.endangle);
    }
    void Vertices(const char* countMacro, const char* listMacro, const char* field, const char* var,
                  int32_t count, const gPoint* list) {
        for (int32_t i = 0; list && i < count; ++i) {
            Line("G_XPOINT(&aPoints[%d]) = %f;", i, list[i].x);
            Line("G_YPOINT(&aPoints[%d]) = %f;", i, list[i].y);
        }
        Line("%s(&%s(&%s)) = %d;", countMacro, field, var, count);
        Line("%s(&%s(&%s))  = &aPoints[0];", listMacro, field, var);
    }
    void Polygon(const char* field, const char* var, const gPolygon& p) {
        Vertices("G_PGON_VERTCNT", "G_PGON_VERTLST", field, var, p.vertcnt, p.vertlst);
    }
    void Polyline(const char* field, const char* var, const gPolyline& p) {
        Vertices("G_PLINE_VERTCNT", "G_PLINE_VERTLST", field, var, p.vertcnt, p.vertlst);
    }
    void Call(const char* op, const char* var) {
        if (var) {
            Line("RasterEdit(%s, &%s);", op, var);
        } else {
            Line("RasterEdit(%s, NULL);", op);
        }
    }

private:
    std::FILE* f_;
};

// The text recognition, its packet written as member assignments; a replay never removes
// raster and never calls back.
bool TraceTextConvert(TraceWriter& w, int32_t op, const void* packet) {
    switch (op) {
        case REDIT_CONVERT_TEXT: {
            const auto* p = static_cast<const reditTextConvert*>(packet);
            const char* v = "aHandleTextConvert";
            w.Line("%s.char_alignment  = %f;", v, p->char_alignment);
            w.Line("%s.spacesize  = %f;", v, p->spacesize);
            w.Line("%s.recogthresh  = %f;", v, p->recogthresh);
            w.Line("%s.ambiguous  = ambiguous;", v);
            for (int32_t i = 0; p->ambiguous && i < p->numAmbiguous; ++i)
                w.Line("strcpy (%s.ambiguous[%d], \"%s\");", v, i,
                       reditTraceEscape(p->ambiguous[i]).c_str());
            w.Line("%s.ambiguous  = &%s.ambiguous[0];", v, v);
            w.Line("%s.numAmbiguous  = %d;", v, p->numAmbiguous);
            w.Line("%s.callback  = %s;", v, p->callback ? "callbackTextString" : "NULL");
            w.Line("%s.icrflag  = %d;", v, p->icrflag);
            w.Line("%s.delraster  = 0;", v);
            w.Line("%s.maxSpaces  = %d;", v, p->maxSpaces);
            w.Line("%s.minCharSize  = %d;", v, p->minCharSize);
            w.Line("%s.maxCharSize  = %d;", v, p->maxCharSize);
            w.Line("%s.ptrVerifyFunction  = NULL;", v);
            w.Line("%s.wordflag  = %d;", v, p->wordflag);
            w.Line("%s.wordlowsim  = %d;", v, p->wordlowsim);
            w.Line("%s.wordhighsim  = %d;", v, p->wordhighsim);
            w.Line("%s.ptrWordVerifyFunction  = NULL;", v);
            w.Line("%s.touchflag  = %d;", v, p->touchflag);
            w.Call("REDIT_CONVERT_TEXT", v);
            return true;
        }
        default:
            return false;
    }
}

// The text picks, whose packets are written through pointers.
bool TraceTextPicks(TraceWriter& w, int32_t op, const void* packet) {
    switch (op) {
        case REDIT_TEXTLINE: {
            const auto* p = static_cast<const reditTextLine*>(packet);
            w.Line("aHandleTextLine->SourceLine.x1 = %f;", p->SourceLine.x1);
            w.Line("aHandleTextLine->SourceLine.y1 = %f;", p->SourceLine.y1);
            w.Line("aHandleTextLine->SourceLine.x2 = %f;", p->SourceLine.x2);
            w.Line("aHandleTextLine->SourceLine.y2 = %f;", p->SourceLine.y2);
            w.Line("aHandleTextLine->CharSizeMin = %u;", p->CharSizeMin);
            w.Line("aHandleTextLine->CharSizeMax = %u;", p->CharSizeMax);
            w.Line("RasterEdit(REDIT_TEXTLINE, aHandleTextLine);");
            return true;
        }
        case REDIT_TEXTWINDOW: {
            const auto* p = static_cast<const reditTextWindow*>(packet);
            w.Line("aHandleTextWindow->Window.xmin = %f;", p->Window.xmin);
            w.Line("aHandleTextWindow->Window.ymin = %f;", p->Window.ymin);
            w.Line("aHandleTextWindow->Window.xmax = %f;", p->Window.xmax);
            w.Line("aHandleTextWindow->Window.ymax = %f;", p->Window.ymax);
            w.Line("aHandleTextWindow->CharSizeMin = %u;", p->CharSizeMin);
            w.Line("aHandleTextWindow->CharSizeMax = %u;", p->CharSizeMax);
            w.Line("RasterEdit(REDIT_TEXTWINDOW, aHandleTextWindow);");
            return true;
        }
        default:
            return false;
    }
}

// The training and the classifier files.
bool TraceClassifiers(TraceWriter& w, int32_t op, const void* packet) {
    switch (op) {
        case REDIT_TRAIN_TEXT: {
            const auto* p = static_cast<const reditTextTrain*>(packet);
            w.Line("aHandleTextTrain.numOrients = %d;", p->numOrients);
            w.Line("aHandleTextTrain.SearchOrientations = %p;",
                   static_cast<const void*>(p->SearchOrientations));
            w.Line("aHandleTextTrain.numChars = %d;", p->numChars);
            w.Line("aHandleTextTrain.SearchChars = %p;", static_cast<const void*>(p->SearchChars));
            w.Line("aHandleTextTrain.ptrVerifyFunction = NULL;");
            w.Call("REDIT_TRAIN_TEXT", "aHandleTextTrain");
            return true;
        }
        case REDIT_TEXT_ICR_INIT: {
            const auto* p = static_cast<const reditICRInit*>(packet);
            for (int32_t i = 0; p->orientations && i < p->numOfOrients; ++i)
                w.Line("orientations[%d] = %d;", i, p->orientations[i]);
            w.Line("aHandleICRInit.orientations = orientations;");
            w.Line("aHandleICRInit.numOfOrients = %d;", p->numOfOrients);
            w.Call("REDIT_TEXT_ICR_INIT", "aHandleICRInit");
            return true;
        }
        case REDIT_TEXT_ICR_OPEN: {
            const auto* p = static_cast<const reditICROpen*>(packet);
            w.Line("aHandleICROpen.loadAnyFile = %s;", p->loadAnyFile ? "TRUE" : "FALSE");
            w.Line("aHandleICROpen.fileName = \"%s\";", reditTraceEscape(p->fileName).c_str());
            w.Call("REDIT_TEXT_ICR_OPEN", "aHandleICROpen");
            return true;
        }
        case REDIT_TEXT_ICR_TRAIN: {
            const auto* p = static_cast<const reditICRTrain*>(packet);
            w.Line("aHandleICRTrain.fileID = %d;", p->fileID);
            w.Line("aHandleICRTrain.trainOn = %s;", p->trainOn ? "TRUE" : "FALSE");
            w.Call("REDIT_TEXT_ICR_TRAIN", "aHandleICRTrain");
            return true;
        }
        case REDIT_TEXT_ICR_SAVE: {
            const auto* p = static_cast<const reditICRSave*>(packet);
            w.Line("aHandleICRSave.fileName = \"%s\";", reditTraceEscape(p->fileName).c_str());
            w.Line("aHandleICRSave.fileID = %d;", p->fileID);
            w.Call("REDIT_TEXT_ICR_SAVE", "aHandleICRSave");
            return true;
        }
        case REDIT_TEXT_ICR_CLOSE:
            w.Line("aHandleICRClose.fileID = %d;",
                   static_cast<const reditICRClose*>(packet)->fileID);
            w.Call("REDIT_TEXT_ICR_CLOSE", "aHandleICRClose");
            return true;
        default:
            return false;
    }
}

// The word lists and the touching-character files.
bool TraceWordLists(TraceWriter& w, int32_t op, const void* packet) {
    switch (op) {
        case REDIT_TEXT_WORD_INIT: {
            const auto* p = static_cast<const reditTextWordInit*>(packet);
            w.Line("aHandleTextWordInit.dictCount = %d;", p->dictCount);
            w.Line("aHandleTextWordInit.dictNameList = (char **) calloc(%d, sizeof(char *));",
                   p->dictCount);
            w.Line("aHandleTextWordInit.errorFlagList = (int *) calloc(%d, sizeof(int));",
                   p->dictCount);
            for (int32_t i = 0; p->dictNameList && i < p->dictCount; ++i)
                w.Line("aHandleTextWordInit.dictNameList[%d] = \"%s\";", i,
                       reditTraceEscape(p->dictNameList[i]).c_str());
            for (int32_t i = 0; p->errorFlagList && i < p->dictCount; ++i)
                w.Line("aHandleTextWordInit.errorFlagList[%d] = %d;", i, p->errorFlagList[i]);
            w.Line("aHandleTextWordInit.trainIndex = %d;", p->trainIndex);
            if (p->simFileName) {
                w.Line("aHandleTextWordInit.simFileName = (char *) malloc(%zu);",
                       std::strlen(p->simFileName) + 1);
                w.Line("strcpy(aHandleTextWordInit.simFileName, \"%s\");",
                       reditTraceEscape(p->simFileName).c_str());
            } else {
                w.Line("aHandleTextWordInit.simFileName = NULL;");
            }
            w.Call("REDIT_TEXT_WORD_INIT", "aHandleTextWordInit");
            return true;
        }
        case REDIT_TEXT_WORD_SAVE:
            w.Call("REDIT_TEXT_WORD_SAVE", "aHandleTextWordSave");
            return true;
        case REDIT_TEXT_TOUCH_INIT: {
            const auto* p = static_cast<const reditTextTouchInit*>(packet);
            if (p->cfgFileName) {
                w.Line("aHandleTextTouchInit.cfgFileName = \"%s\";",
                       reditTraceEscape(p->cfgFileName).c_str());
            } else {
                w.Line("aHandleTextTouchInit.cfgFileName = NULL;");
            }
            if (p->refFileName) {
                w.Line("aHandleTextTouchInit.refFileName = \"%s\";",
                       reditTraceEscape(p->refFileName).c_str());
            } else {
                w.Line("aHandleTextTouchInit.refFileName = NULL;");
            }
            w.Call("REDIT_TEXT_TOUCH_INIT", "aHandleTextTouchInit");
            return true;
        }
        default:
            return false;
    }
}

#define TRACE_CASE_NO_PACKET(code) \
    case code:                     \
        w.Call(#code, nullptr);    \
        return true;

// The operations written without packet fields: those without a packet, those whose packet
// only carries results, and the rows, which are not written at all.
bool TraceWithoutPacket(TraceWriter& w, int32_t op) {
    switch (op) {
        TRACE_CASE_NO_PACKET(REDIT_ERASE)
        TRACE_CASE_NO_PACKET(REDIT_PREVIOUS)
        TRACE_CASE_NO_PACKET(REDIT_ALL)
        TRACE_CASE_NO_PACKET(REDIT_ADD)
        TRACE_CASE_NO_PACKET(REDIT_UNDO)
        TRACE_CASE_NO_PACKET(REDIT_REDRAW)
        TRACE_CASE_NO_PACKET(REDIT_UNPICK)
        TRACE_CASE_NO_PACKET(REDIT_REMOVE)
        TRACE_CASE_NO_PACKET(REDIT_CLEAR)
        TRACE_CASE_NO_PACKET(REDIT_CANCEL)
        TRACE_CASE_NO_PACKET(REDIT_PICK_SELECT)
        TRACE_CASE_NO_PACKET(REDIT_PICK_CUT)
        TRACE_CASE_NO_PACKET(REDIT_APPLY)
        TRACE_CASE_NO_PACKET(REDIT_MERGE)
        TRACE_CASE_NO_PACKET(REDIT_REPLACE)
        TRACE_CASE_NO_PACKET(REDIT_SPECK_END)
        TRACE_CASE_NO_PACKET(REDIT_CLOSE)
        TRACE_CASE_NO_PACKET(REDIT_BEGIN_RASTERIZE)
        TRACE_CASE_NO_PACKET(REDIT_END_RASTERIZE)
        TRACE_CASE_NO_PACKET(REDIT_INVERT)
        TRACE_CASE_NO_PACKET(REDIT_PICK_ENT)
        TRACE_CASE_NO_PACKET(REDIT_PICK_SHOW_ENT)
        TRACE_CASE_NO_PACKET(REDIT_VIEW)
        TRACE_CASE_NO_PACKET(REDIT_OBJECT)
        TRACE_CASE_NO_PACKET(REDIT_LAYER)
        TRACE_CASE_NO_PACKET(REDIT_HIGHLIGHT_REDRAW)
        TRACE_CASE_NO_PACKET(REDIT_FOREGROUND_REDRAW)
        TRACE_CASE_NO_PACKET(REDIT_TEXTIOP)
        TRACE_CASE_NO_PACKET(REDIT_TEXT_EXTRACT)
        case REDIT_AUTODESKEW:
            w.Line("RasterEdit(REDIT_AUTODESKEW);");
            return true;
        case REDIT_STATUS:
            w.Call("REDIT_STATUS", "aHandleStatus");
            return true;
        case REDIT_BOUNDS:
            w.Call("REDIT_BOUNDS", "aHandleBounds");
            return true;
        case REDIT_GET_DEFAULTS:
            w.Call("REDIT_GET_DEFAULTS", "aHandleDefaultsPacket");
            return true;
        case REDIT_GET_ROW:
        case REDIT_PUT_ROW:
            return true;
        default:
            return false;
    }
}

#undef TRACE_CASE_NO_PACKET

// Images and files: create, load, save, the scaled selection, cut and paste.
bool TraceFiles(TraceWriter& w, int32_t op, const void* packet) {
    switch (op) {
        case REDIT_LOAD: {
            const auto* p = static_cast<const reditLoad*>(packet);
            const char* v = "aHandleLoad";
            w.Name("REDIT_LOAD_FN", v, p->fileName);
            w.Angle("REDIT_LOAD_ANGLE", v, p->angle);
            w.Int("REDIT_LOAD_FMT", v, p->format);
            w.Double("REDIT_LOAD_ROW_DPI", v, p->rowDpi);
            w.Double("REDIT_LOAD_COLUMN_DPI", v, p->columnDpi);
            w.Role("REDIT_LOAD_CALLBACK", v, p->callback != nullptr, "setLoadFunc");
            w.Call("REDIT_LOAD", v);
            return true;
        }
        case REDIT_SAVE: {
            const auto* p = static_cast<const reditSave*>(packet);
            const char* v = "aHandleSave";
            w.Name("REDIT_SAVE_FN", v, p->fileName);
            w.Angle("REDIT_SAVE_ANGLE", v, p->angle);
            w.Int("REDIT_SAVE_FMT", v, p->format);
            w.Role("REDIT_SAVE_CALLBACK", v, p->callback != nullptr, "setSaveFunc");
            w.Call("REDIT_SAVE", v);
            return true;
        }
        case REDIT_SAVE_SELECTION: {
            const auto* p = static_cast<const reditSaveSelection*>(packet);
            const char* v = "aHandleSaveSelection";
            w.Name("REDIT_SAVE_SELECTION_FN", v, p->fileName);
            w.Int("REDIT_SAVE_SELECTION_FMT", v, p->format);
            w.Call("REDIT_SAVE_SELECTION", v);
            return true;
        }
        case REDIT_CUT: {
            const auto* p = static_cast<const reditCut*>(packet);
            w.Name("REDIT_CUT_FN", "aHandleCut", p->fileName);
            w.Extents("REDIT_CUT_WINDOW", "aHandleCut", p->window);
            w.Int("REDIT_CUT_FMT", "aHandleCut", p->format);
            w.Call("REDIT_CUT", "aHandleCut");
            return true;
        }
        case REDIT_PASTE: {
            const auto* p = static_cast<const reditPaste*>(packet);
            const char* v = "aHandlePaste";
            w.Name("REDIT_PASTE_FN", v, p->fileName);
            w.Point("REDIT_PASTE_INSERT", v, p->insert);
            w.Int("REDIT_PASTE_FMT", v, p->format);
            w.Double("REDIT_PASTE_ROW_DPI", v, p->rowDpi);
            w.Double("REDIT_PASTE_COLUMN_DPI", v, p->columnDpi);
            w.Call("REDIT_PASTE", v);
            return true;
        }
        case REDIT_CREATE: {
            const auto* p = static_cast<const reditCreate*>(packet);
            const char* v = "aHandleCreate";
            w.Double("REDIT_CREATE_WIDTH", v, p->width);
            w.Double("REDIT_CREATE_HEIGHT", v, p->height);
            w.Double("REDIT_CREATE_ROW_DPI", v, p->rowDpi);
            w.Double("REDIT_CREATE_COL_DPI", v, p->columnDpi);
            w.Call("REDIT_CREATE", v);
            return true;
        }
        default:
            return false;
    }
}

// How the members of one family of pick shapes name themselves: the operation, its packet field
// and its packet variable.
struct ShapeNames {
    int32_t op;
    const char* name;
    const char* field;
    const char* var;
};

constexpr ShapeNames kWindowShapes[] = {
    {REDIT_WINDOW, "REDIT_WINDOW", "REDIT_WINDOW_EXTENTS", "aHandleWindow"},
    {REDIT_OUTSIDE_WINDOW, "REDIT_OUTSIDE_WINDOW", "REDIT_WINDOW_EXTENTS", "aHandleWindow"},
    {REDIT_CROSSING, "REDIT_CROSSING", "REDIT_CROSSING_EXTENTS", "aHandleCrossing"},
    {REDIT_INSIDE, "REDIT_INSIDE", "REDIT_INSIDE_EXTENTS", "aHandleInside"},
};
constexpr ShapeNames kPolygonShapes[] = {
    {REDIT_POLYGON, "REDIT_POLYGON", "REDIT_POLYGON_POLY", "aHandlePolygon"},
    {REDIT_FONT, "REDIT_FONT", "REDIT_POLYGON_POLY", "aHandlePolygon"},
    {REDIT_PCROSSING, "REDIT_PCROSSING", "REDIT_PCROSSING_POLY", "aHandlePCrossing"},
    {REDIT_PINSIDE, "REDIT_PINSIDE", "REDIT_PINSIDE_POLY", "aHandlePInside"},
};
constexpr ShapeNames kPointShapes[] = {
    {REDIT_POINT, "REDIT_POINT", "REDIT_POINT_SOURCE", "aHandlePoint"},
    {REDIT_CONTOURIOP, "REDIT_CONTOURIOP", "REDIT_POINT_SOURCE", "aHandlePoint"},
    {REDIT_WIDTH, "REDIT_WIDTH", "REDIT_POINT_SOURCE", "aHandlePoint"},
    {REDIT_SPECKLE_SIZE, "REDIT_SPECKLE_SIZE", "REDIT_POINT_SOURCE", "aHandlePoint"},
    {REDIT_CENTER, "REDIT_CENTER", "REDIT_CENTER_POINT", "aHandlePoint"},
};

template <size_t N>
const ShapeNames* FindShape(const ShapeNames (&family)[N], int32_t op) {
    for (const ShapeNames& names : family) {
        if (names.op == op) return &names;
    }
    return nullptr;
}

// The windows, polygons and points of the picks (the polygons and points also draw, and the
// point packet also carries the measures and the centre).
bool TraceShapes(TraceWriter& w, int32_t op, const void* packet) {
    if (const ShapeNames* n = FindShape(kWindowShapes, op)) {
        w.Extents(n->field, n->var, static_cast<const reditWindow*>(packet)->extents);
        w.Call(n->name, n->var);
        return true;
    }
    if (const ShapeNames* n = FindShape(kPolygonShapes, op)) {
        w.Polygon(n->field, n->var, static_cast<const reditPolygon*>(packet)->poly);
        w.Call(n->name, n->var);
        return true;
    }
    if (const ShapeNames* n = FindShape(kPointShapes, op)) {
        const auto* p = static_cast<const reditPoint*>(packet);
        w.Point(n->field, n->var, p->source);
        if (op != REDIT_CENTER) w.Int("REDIT_POINT_WIDTH", n->var, p->width);
        w.Call(n->name, n->var);
        return true;
    }
    return false;
}

// The strokes, which pick or draw, and the speckle pick.
bool TraceStrokes(TraceWriter& w, int32_t op, const void* packet) {
    switch (op) {
        case REDIT_SPECKLE: {
            const auto* p = static_cast<const reditSpeckle*>(packet);
            w.Double("REDIT_SPECKLE_HEIGHT", "aHandleSpeckle", p->height);
            w.Double("REDIT_SPECKLE_WIDTH", "aHandleSpeckle", p->width);
            w.Int("REDIT_SPECKLE_MODE", "aHandleSpeckle", p->mode);
            w.Call("REDIT_SPECKLE", "aHandleSpeckle");
            return true;
        }
        case REDIT_LINE: {
            const auto* p = static_cast<const reditLine*>(packet);
            w.LineGeometry("REDIT_LINE_SOURCE", "aHandleLine", p->source);
            w.Int("REDIT_LINE_WIDTH", "aHandleLine", p->width);
            w.Call("REDIT_LINE", "aHandleLine");
            return true;
        }
        case REDIT_ARC: {
            const auto* p = static_cast<const reditArc*>(packet);
            w.Arc("REDIT_ARC_SOURCE", "aHandleArc", p->source);
            w.Int("REDIT_ARC_WIDTH", "aHandleArc", p->width);
            w.Call("REDIT_ARC", "aHandleArc");
            return true;
        }
        case REDIT_CIRCLE: {
            const auto* p = static_cast<const reditCircle*>(packet);
            w.Circle("REDIT_CIRCLE_SOURCE", "aHandleCircle", p->source);
            w.Int("REDIT_CIRCLE_WIDTH", "aHandleCircle", p->width);
            w.Call("REDIT_CIRCLE", "aHandleCircle");
            return true;
        }
        case REDIT_PLINE: {
            const auto* p = static_cast<const reditPline*>(packet);
            w.Polyline("REDIT_PLINE_SOURCE", "aHandlePLine", p->source);
            w.Int("REDIT_PLINE_WIDTH", "aHandlePLine", p->width);
            w.Call("REDIT_PLINE", "aHandlePLine");
            return true;
        }
        default:
            return false;
    }
}

// The moves, copies, turns, scalings and mirrors of the selection.
bool TraceTransforms(TraceWriter& w, int32_t op, const void* packet) {
    switch (op) {
        case REDIT_MOVE: {
            const auto* p = static_cast<const reditMove*>(packet);
            w.Point("REDIT_MOVE_POINT1", "aHandleMove", p->from);
            w.Point("REDIT_MOVE_POINT2", "aHandleMove", p->to);
            w.Int("REDIT_MOVE_PRESERVE", "aHandleMove", p->preserve);
            w.Call("REDIT_MOVE", "aHandleMove");
            return true;
        }
        case REDIT_COPY: {
            const auto* p = static_cast<const reditCopy*>(packet);
            w.Point("REDIT_COPY_POINT1", "aHandleCopy", p->from);
            w.Point("REDIT_COPY_POINT2", "aHandleCopy", p->to);
            w.Call("REDIT_COPY", "aHandleCopy");
            return true;
        }
        case REDIT_ROTATE: {
            const auto* p = static_cast<const reditRotate*>(packet);
            w.Angle("REDIT_ROTATE_ANGLE", "aHandleRotate", p->angle);
            w.Point("REDIT_ROTATE_POINT", "aHandleRotate", p->point);
            w.Int("REDIT_ROTATE_PRESERVE", "aHandleRotate", p->preserve);
            w.Call("REDIT_ROTATE", "aHandleRotate");
            return true;
        }
        case REDIT_SCALE: {
            const auto* p = static_cast<const reditScale*>(packet);
            w.Double("REDIT_SCALE_SCANLINE", "aHandleScale", p->scanline);
            w.Double("REDIT_SCALE_PIXEL", "aHandleScale", p->pixel);
            w.Point("REDIT_SCALE_POINT", "aHandleScale", p->point);
            w.Int("REDIT_SCALE_PRESERVE", "aHandleScale", p->preserve);
            w.Call("REDIT_SCALE", "aHandleScale");
            return true;
        }
        case REDIT_MIRROR: {
            const auto* p = static_cast<const reditMirror*>(packet);
            w.Angle("REDIT_MIRROR_ANGLE", "aHandleMirror", p->angle);
            w.Point("REDIT_MIRROR_POINT", "aHandleMirror", p->point);
            w.Int("REDIT_MIRROR_PRESERVE", "aHandleMirror", p->preserve);
            w.Call("REDIT_MIRROR", "aHandleMirror");
            return true;
        }
        case REDIT_DESKEW: {
            const auto* p = static_cast<const reditDeskew*>(packet);
            w.Angle("REDIT_DESKEW_ANGLE", "aHandleDeskew", p->angle);
            w.Point("REDIT_DESKEW_POINT", "aHandleDeskew", p->point);
            w.Call("REDIT_DESKEW", "aHandleDeskew");
            return true;
        }
        default:
            return false;
    }
}

// The arrays of the selection and the scaled selection (whose array lines pass the
// variable without its address).
bool TraceArraysAndScaledSelection(TraceWriter& w, int32_t op, const void* packet) {
    switch (op) {
        case REDIT_RECT_ARRAY: {
            const auto* p = static_cast<const reditRectArray*>(packet);
            w.Line("REDIT_RECT_ARRAY_NCOLS(aHandleRectArray)  = %d;", p->columns);
            w.Line("REDIT_RECT_ARRAY_NROWS(aHandleRectArray)  = %d;", p->rows);
            w.Line("REDIT_RECT_ARRAY_XTRAN(aHandleRectArray)  = %f;", p->xStep);
            w.Line("REDIT_RECT_ARRAY_YTRAN(aHandleRectArray)  = %f;", p->yStep);
            w.Line("RasterEdit(REDIT_RECT_ARRAY, aHandleRectArray);");
            return true;
        }
        case REDIT_POLAR_ARRAY: {
            const auto* p = static_cast<const reditPolarArray*>(packet);
            w.Line("REDIT_POLAR_ARRAY_NITEMS(aHandlePolarArray)  = %d;", p->items);
            w.Line("G_XPOINT(&REDIT_POLAR_ARRAY_BASE_POINT(aHandlePolarArray)) = %f;",
                   p->basePoint.x);
            w.Line("G_YPOINT(&REDIT_POLAR_ARRAY_BASE_POINT(aHandlePolarArray)) = %f;",
                   p->basePoint.y);
            w.Line("G_XPOINT(&REDIT_POLAR_ARRAY_DATA_POINT(aHandlePolarArray)) = %f;",
                   p->dataPoint.x);
            w.Line("G_YPOINT(&REDIT_POLAR_ARRAY_DATA_POINT(aHandlePolarArray)) = %f;",
                   p->dataPoint.y);
            w.Line("REDIT_POLAR_ARRAY_ANGLE(aHandlePolarArray)  = %3.22f;", p->angle);
            w.Line("REDIT_POLAR_ARRAY_ROTATE(aHandlePolarArray)  = %d;", p->rotate);
            w.Line("RasterEdit(REDIT_POLAR_ARRAY, aHandlePolarArray);");
            return true;
        }
        case REDIT_SCALE_SELECTION: {
            const auto* p = static_cast<const reditScaleSelection*>(packet);
            const char* v = "aHandleSSelection";
            w.Extents("REDIT_SCALE_SELECTION_WINDOW", v, p->window);
            w.Double("REDIT_SCALE_SELECTION_SCANLINE", v, p->scanline);
            w.Double("REDIT_SCALE_SELECTION_PIXEL", v, p->pixel);
            w.Double("REDIT_SCALE_SELECTION_ROWDPI", v, p->rowDpi);
            w.Double("REDIT_SCALE_SELECTION_COLDPI", v, p->columnDpi);
            w.Int("REDIT_SCALE_SELECTION_NROWS", v, p->rows);
            w.Int("REDIT_SCALE_SELECTION_NCOLS", v, p->columns);
            w.Int("REDIT_SCALE_SELECTION_FIT", v, p->fit);
            w.Angle("REDIT_SCALE_SELECTION_ANGLE", v, p->angle);
            w.Call("REDIT_SCALE_SELECTION", v);
            return true;
        }
        case REDIT_ZOOM_SELECTION: {
            const auto* p = static_cast<const reditZoomSelection*>(packet);
            const char* v = "aHandleZoomSelection";
            w.Double("REDIT_ZOOM_SELECT_ROW_DPI", v, p->rowDpi);
            w.Double("REDIT_ZOOM_SELECT_COLUMN_DPI", v, p->columnDpi);
            w.Role("REDIT_ZOOM_SELECT_FUNCTION", v, true, "zoomFunc");
            w.Call("REDIT_ZOOM_SELECTION", v);
            return true;
        }
        default:
            return false;
    }
}

// The operations on the image as a whole.
bool TraceWholeImage(TraceWriter& w, int32_t op, const void* packet) {
    switch (op) {
        case REDIT_CROP: {
            const auto* p = static_cast<const reditCrop*>(packet);
            w.Extents("REDIT_CROP_WINDOW", "aHandleCrop", p->window);
            w.Call("REDIT_CROP", "aHandleCrop");
            return true;
        }
        case REDIT_FLIP:
            w.Int("REDIT_FLIP_TYPE", "aHandleFlip", static_cast<const reditFlip*>(packet)->type);
            w.Call("REDIT_FLIP", "aHandleFlip");
            return true;
        case REDIT_TURN:
            w.Angle("REDIT_TURN_ANGLE", "aHandleTurn",
                    static_cast<const reditTurn*>(packet)->angle);
            w.Call("REDIT_TURN", "aHandleTurn");
            return true;
        case REDIT_RESIZE: {
            const auto* p = static_cast<const reditResize*>(packet);
            w.Double("REDIT_RESIZE_WIDTH", "aHandleResize", p->width);
            w.Double("REDIT_RESIZE_HEIGHT", "aHandleResize", p->height);
            w.Point("REDIT_RESIZE_ORIGIN", "aHandleResize", p->origin);
            w.Call("REDIT_RESIZE", "aHandleResize");
            return true;
        }
        case REDIT_CANVAS: {
            const auto* p = static_cast<const reditCanvas*>(packet);
            w.Double("REDIT_CANVAS_WIDTH", "aHandleCanvas", p->width);
            w.Double("REDIT_CANVAS_HEIGHT", "aHandleCanvas", p->height);
            w.Call("REDIT_CANVAS", "aHandleCanvas");
            return true;
        }
        case REDIT_ROTATE_ALL: {
            const auto* p = static_cast<const reditRotateAll*>(packet);
            w.Angle("REDIT_ROTATE_ALL_ANGLE", "aHandleRotateAll", p->angle);
            w.Point("REDIT_ROTATE_ALL_POINT", "aHandleRotateAll", p->point);
            w.Call("REDIT_ROTATE_ALL", "aHandleRotateAll");
            return true;
        }
        default:
            return false;
    }
}

// Colours, display callbacks, zoom and resolutions.
bool TraceDisplay(TraceWriter& w, int32_t op, const void* packet) {
    switch (op) {
        case REDIT_COLOR: {
            const auto* p = static_cast<const reditColor*>(packet);
            w.Line("REDIT_COLOR_FG(&aHandleColor)  = %d;", p->foreground);
            w.Line("REDIT_COLOR_BG(&aHandleColor)  = %d;", p->background);
            w.Line("REDIT_COLOR_HL(&aHandleColor)  = %d;", p->highlight);
            w.Role("REDIT_COLOR_FN", "aHandleColor", p->callback != nullptr, "setColorFunc");
            w.Call("REDIT_COLOR", "aHandleColor");
            return true;
        }
        case REDIT_FUNCTION: {
            const char* v = "aHandleFunction";
            w.Role("REDIT_FUNCTION_ADDRESS", v, true, "zoomFunc");
            w.Role("REDIT_FUNCTION_INIT_ADDRESS", v, true, "DispInitFunc");
            w.Role("REDIT_FUNCTION_TERM_ADDRESS", v, true, "DispTermFunc");
            w.Role("REDIT_FUNCTION_SLINE_ADDRESS", v, true, "SlineFunc");
            w.Role("REDIT_FUNCTION_BITMAP_ADDRESS", v, true, "BitmapFunc");
            w.Role("REDIT_FUNCTION_SLINE_BUFFER", v, true, "SlineBuff");
            w.Role("REDIT_FUNCTION_BITMAP_BUFFER", v, true, "BitmapBuff");
            w.Role("REDIT_FUNCTION_CONTEXT", v, true, "&userContext");
            w.Call("REDIT_FUNCTION", v);
            return true;
        }
        case REDIT_ZOOM:
        case REDIT_LAYER_ZOOM: {
            const bool layer = op == REDIT_LAYER_ZOOM;
            const char* v = layer ? "aHandleLayerZoom" : "aHandleZoom";
            const auto* z = static_cast<const reditZoom*>(packet);
            const auto* lz = static_cast<const reditLayerZoom*>(packet);
            w.Extents(layer ? "REDIT_LAYER_ZOOM_VIEWPORT" : "REDIT_ZOOM_VIEWPORT", v,
                      layer ? lz->viewport : z->viewport);
            w.Int(layer ? "REDIT_LAYER_ZOOM_CANVAS_NROWS" : "REDIT_ZOOM_CANVAS_NROWS", v,
                  layer ? lz->canvasRows : z->canvasRows);
            w.Int(layer ? "REDIT_LAYER_ZOOM_CANVAS_NCOLS" : "REDIT_ZOOM_CANVAS_NCOLS", v,
                  layer ? lz->canvasColumns : z->canvasColumns);
            w.Int(layer ? "REDIT_LAYER_ZOOM_CANVAS_OFFSX" : "REDIT_ZOOM_CANVAS_OFFSX", v,
                  layer ? lz->canvasOffsetX : z->canvasOffsetX);
            w.Int(layer ? "REDIT_LAYER_ZOOM_CANVAS_OFFSY" : "REDIT_ZOOM_CANVAS_OFFSY", v,
                  layer ? lz->canvasOffsetY : z->canvasOffsetY);
            if (layer) w.Int("REDIT_LAYER_ZOOM_LAYERNUM", v, lz->layer);
            w.Call(layer ? "REDIT_LAYER_ZOOM" : "REDIT_ZOOM", v);
            return true;
        }
        case REDIT_SET_DEFAULTS: {
            const auto* p = static_cast<const reditDefaults*>(packet);
            w.Double("REDIT_DEFAULT_ROW_DPI", "aHandlereditDefaults", p->rowDpi);
            w.Double("REDIT_DEFAULT_COLUMN_DPI", "aHandlereditDefaults", p->columnDpi);
            w.Call("REDIT_SET_DEFAULTS", "aHandlereditDefaults");
            return true;
        }
        case REDIT_RESET_DPI: {
            const auto* p = static_cast<const reditResetDPI*>(packet);
            w.Double("REDIT_RESETDPI_ROW_DPI", "aHandleResetDPI", p->rowDpi);
            w.Double("REDIT_RESETDPI_COLUMN_DPI", "aHandleResetDPI", p->columnDpi);
            w.Call("REDIT_RESET_DPI", "aHandleResetDPI");
            return true;
        }
        default:
            return false;
    }
}

// The raster layers.
bool TraceLayers(TraceWriter& w, int32_t op, const void* packet) {
    switch (op) {
        case REDIT_SET_CUR_RAST_LAYER:
            w.Int("REDIT_CUR_RASTER_LAYER", "aHandleCurRastLayer",
                  static_cast<const reditCurRastLayer*>(packet)->layer);
            w.Call("REDIT_SET_CUR_RAST_LAYER", "aHandleCurRastLayer");
            return true;
        case REDIT_SET_LAYER_VISIBLE: {
            const auto* p = static_cast<const reditLayerVisible*>(packet);
            w.Int("REDIT_LAYER_VISIBLE_VALUE", "aHandleLayerVisible", p->value);
            w.Int("REDIT_LAYER_VISIBLE_LAYER", "aHandleLayerVisible", p->layer);
            w.Call("REDIT_SET_LAYER_VISIBLE", "aHandleLayerVisible");
            return true;
        }
        case REDIT_SET_COLOR_BY_LAYER: {
            const auto* p = static_cast<const reditLayerColor*>(packet);
            w.Int("REDIT_LAYER_COLOR_VALUE", "aHandleLayerColor", p->color);
            w.Int("REDIT_LAYER_HILITE_VALUE", "aHandleLayerColor", p->highlight);
            w.Int("REDIT_LAYER_COLOR_LAYER", "aHandleLayerColor", p->layer);
            w.Call("REDIT_SET_COLOR_BY_LAYER", "aHandleLayerColor");
            return true;
        }
        case REDIT_SET_INSERT_BY_LAYER: {
            const auto* p = static_cast<const reditLayerInsert*>(packet);
            w.Int("REDIT_LAYER_INSERT_LAYER", "aHandleLayerInsert", p->layer);
            w.Double("REDIT_LAYER_INSERT_UNITS", "aHandleLayerInsert", p->inchesPerUnit);
            w.Point("REDIT_LAYER_INSERT_ORIGIN", "aHandleLayerInsert", p->origin);
            w.Call("REDIT_SET_INSERT_BY_LAYER", "aHandleLayerInsert");
            return true;
        }
        case REDIT_LAYER_STATUS: {
            // The results are written as they stand before the call.
            const auto* p = static_cast<const reditLayerStatus*>(packet);
            const char* v = "aHandleLayerStatus";
            w.Double("REDIT_LAYER_STATUS_IMAGE_WIDTH", v, p->imageWidth);
            w.Double("REDIT_LAYER_STATUS_IMAGE_HEIGHT", v, p->imageHeight);
            w.Double("REDIT_LAYER_STATUS_IMAGE_ROW_DPI", v, p->imageRowDpi);
            w.Double("REDIT_LAYER_STATUS_IMAGE_COLUMN_DPI", v, p->imageColumnDpi);
            w.Double("REDIT_LAYER_STATUS_WORLDINSERTX", v, p->worldInsertX);
            w.Double("REDIT_LAYER_STATUS_WORLDINSERTY", v, p->worldInsertY);
            w.Double("REDIT_LAYER_STATUS_INCHESPERUSERUNIT", v, p->inchesPerUnit);
            w.Int("REDIT_LAYER_STATUS_LAYERNUM", v, p->layer);
            w.Call("REDIT_LAYER_STATUS", v);
            return true;
        }
        default:
            return false;
    }
}

// The raster snap, the vectorising runs and the edges.
bool TraceVectorising(TraceWriter& w, int32_t op, const void* packet) {
    switch (op) {
        case REDIT_SNAP: {
            const auto* p = static_cast<const reditSnap*>(packet);
            w.Point("REDIT_SNAP_SOURCE", "aHandleSnap", p->source);
            w.Int("REDIT_SNAP_MODE", "aHandleSnap", p->mode);
            w.Double("REDIT_SNAP_APERTURE", "aHandleSnap", p->aperture);
            w.Double("REDIT_SNAP_TOLERANCE", "aHandleSnap", p->tolerance);
            w.Line("REDIT_SNAP_TYPE(&aHandleSnap) = %u;", p->type);
            w.Call("REDIT_SNAP", "aHandleSnap");
            return true;
        }
        case REDIT_CONVERT: {
            const auto* p = static_cast<const reditConvert*>(packet);
            const char* v = "aHandleConvert";
            w.Double("REDIT_CONVERT_ORTHO_TOLERANCE", v, p->orthoTolerance);
            w.Int("REDIT_CONVERT_ORTHO_USE_WIDTH", v, p->orthoUseWidth);
            w.Double("REDIT_CONVERT_GRID_TOLERANCE", v, p->gridTolerance);
            w.Int("REDIT_CONVERT_GRID_USE_WIDTH", v, p->gridUseWidth);
            w.Int("REDIT_CONVERT_COMPOSED_SEGMENTS", v, p->composedSegments);
            w.Role("REDIT_CONVERT_FUNCTION", v, p->function != nullptr, "convertCallBack");
            w.Int("REDIT_CONVERT_PROMOTE_ALIGNMENTS", v, p->promoteAlignments);
            w.Int("REDIT_CONVERT_ARROWHEADS", v, p->arrowheads);
            w.Int("REDIT_CONVERT_PROMOTION_OPTION", v, p->promotionOption);
            w.Int("REDIT_CONVERT_RECTIFY_OPTION", v, p->rectifyOption);
            w.Int("REDIT_CONVERT_ERASE", v, p->erase);
            w.Int("REDIT_CONVERT_ALIGNMENT_WIDTH", v, p->alignmentWidth);
            w.Polygon("REDIT_CONVERT_RECTIFY_INFO", v, p->rectifyInfo);
            w.Call("REDIT_CONVERT", v);
            return true;
        }
        case REDIT_CONTOUR: {
            const auto* p = static_cast<const reditContour*>(packet);
            const char* v = "aHandleContour";
            w.Double("REDIT_CONTOUR_LINE_WIDTH_MAX", v, p->lineWidthMax);
            w.Double("REDIT_CONTOUR_SMOOTHING", v, p->smoothing);
            w.Double("REDIT_CONTOUR_TEXT_OPTION", v, p->textOption);
            w.Int("REDIT_CONTOUR_COMPOSE_SEGMENTS", v, p->composeSegments);
            w.Int("REDIT_CONTOUR_LAYER_FILL", v, p->layerFill);
            w.Int("REDIT_CONTOUR_TEXT_STRING", v, p->textString);
            w.Role("REDIT_CONTOUR_FUNCTION", v, p->function != nullptr, "contourCallBack");
            w.Int("REDIT_CONTOUR_ERASE", v, p->erase);
            w.Int("REDIT_CONTOUR_UNITS", v, p->units);
            w.Call("REDIT_CONTOUR", v);
            return true;
        }
        case REDIT_EDGE:
            w.Raw(" \tREDIT_EDGE_MODE(aHandleEdge) = %d\n",
                  static_cast<const reditEdge*>(packet)->mode);
            w.Call("REDIT_EDGE", "aHandleEdge");
            return true;
        default:
            return false;
    }
}

// The page clean-up with a mode, and the warp, which writes no call line.
bool TraceCleanAndWarp(TraceWriter& w, int32_t op, const void* packet) {
    switch (op) {
        case REDIT_AUTOCLEAN:
        case REDIT_AUTOCLEANIOP:
            w.Int("REDIT_CLEAN_MODE", "aHandleClean", static_cast<const reditClean*>(packet)->mode);
            w.Call(op == REDIT_AUTOCLEAN ? "REDIT_AUTOCLEAN" : "REDIT_AUTOCLEANIOP",
                   "aHandleClean");
            return true;
        case REDIT_WARP: {
            const auto* p = static_cast<const reditWarp*>(packet);
            w.Line("REDIT_WARP_NUMBER_OF_POINTS((reditWarp *) &aHandleWarp)  = %d;", p->count);
            for (int32_t i = 0; p->source && p->destination && i < p->count; ++i) {
                w.Line(
                    "G_XPOINT( REDIT_WARP_SOURCE_POINT((reditWarp *) &aHandleWarp, cVerts) )  "
                    "= %f;",
                    p->source[i].x);
                w.Line(
                    "G_YPOINT( REDIT_WARP_SOURCE_POINT((reditWarp *) &aHandleWarp, cVerts) )  "
                    "= %f;",
                    p->source[i].y);
                w.Line(
                    "G_XPOINT( REDIT_WARP_DEST_POINT((reditWarp *) &aHandleWarp, cVerts) )  "
                    "= %f;",
                    p->destination[i].x);
                w.Line(
                    "G_YPOINT( REDIT_WARP_DEST_POINT((reditWarp *) &aHandleWarp, cVerts) )  "
                    "= %f;",
                    p->destination[i].y);
            }
            return true;
        }
        default:
            return false;
    }
}

void TraceOperation(TraceWriter& w, int32_t op, const void* packet) {
    if (TraceWithoutPacket(w, op)) return;
    if (!packet) {
        w.Line("Unknown command = %d;", op);
        return;
    }
    for (auto trace :
         {TraceFiles, TraceShapes, TraceStrokes, TraceTransforms, TraceArraysAndScaledSelection,
          TraceWholeImage, TraceDisplay, TraceLayers, TraceVectorising, TraceCleanAndWarp,
          TraceTextConvert, TraceTextPicks, TraceClassifiers, TraceWordLists}) {
        if (trace(w, op, packet)) return;
    }
    w.Line("Unknown command = %d;", op);
}

}  // namespace

void reditTrace(int32_t op, const void* packet) {
    reditSession& state = Session();
    if (state.traceOff) return;
    if (!state.traceDecided) {
        state.traceDecided = true;
        const char* path = std::getenv("VODIRIDU");
        if (!path) {
            state.traceOff = true;
            return;
        }
        state.tracePath = path;
    }
    std::FILE* file = std::fopen(state.tracePath.c_str(), "a+");
    if (!file) return;
    if (state.traceHeaderPending) {
        const std::time_t now = std::time(nullptr);
        const std::tm* local = std::localtime(&now);
        std::fprintf(file, "\n// This trace created %s", local ? std::asctime(local) : "\n");
        state.traceHeaderPending = false;
    }
    TraceWriter writer(file);
    TraceOperation(writer, op, packet);
    std::fflush(file);
    std::fclose(file);
}

}  // namespace zun::kestrix
