// PNGOUT; see png_out.h.
//
// The view is the extents of what is drawn, widened by a margin on every side; the picture is
// as wide as asked and as high as the view's shape makes it, so a drawing unit is as many pixels
// across as up. The painting itself is picture_entities.cpp's and picture_canvas.cpp's. libpng
// is loaded by the first picture written, not with the program.
#include "zuncad/png_out.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cad/command_stack.h"
#include "platform/cad/database_dictionary.h"
#include "platform/cad/database_entities.h"
#include "platform/cad/database_image.h"
#include "platform/cad/database_tables.h"
#include "platform/cad/editor_core.h"
#include "platform/cad/editor_text.h"
#include "platform/cad/host_commands.h"
#include "platform/cad/input_functions.h"
#include "platform/os/file_replace.h"
#include "platform/os/library_functions.h"
#include "zuncad/picture_budget.h"
#include "zuncad/picture_canvas.h"
#include "zuncad/picture_entities.h"

namespace zun::zuncad {

namespace {

// The functions taken from libpng, by their own names.
// clang-format off
#define ZUN_PNG_OUT_FUNCTIONS(X)                                                              \
    X(png_create_write_struct) X(png_create_info_struct) X(png_destroy_write_struct)          \
    X(png_set_longjmp_fn) X(png_init_io) X(png_set_IHDR) X(png_write_info) X(png_write_row)   \
    X(png_write_end)
// clang-format on

constexpr const char* kPngLibrary = "libpng16.so.16";

struct PngFunctions {
    ZUN_PNG_OUT_FUNCTIONS(ZUN_LIBRARY_FUNCTION_FIELD)
    std::string failure;  // why libpng cannot be had; empty once it is loaded
};

// libpng, loaded on first use and kept to the end of the process.
const PngFunctions& Png() {
    static const PngFunctions functions = zun::os::LoadLibraryFunctions<PngFunctions>(
        kPngLibrary,
        [](auto& from, auto& taken) { ZUN_PNG_OUT_FUNCTIONS(ZUN_TAKE_LIBRARY_FUNCTION) });
    return functions;
}

constexpr int kDefaultWidth = 1024;
constexpr int kLargestSide = 16384;
constexpr double kMargin = 0.02;  // share of the view left blank around the drawing
constexpr size_t kNameCapacity = 4096;

// The model-space entities in draw order.
AcDbObjectIdArray DrawOrder(AcDbDatabase* database) {
    AcDbObjectIdArray ids;
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, database->modelSpaceId(), AcDb::kForRead) != Acad::eOk) return ids;
    AcDbSortentsTable* order = nullptr;
    if (space->getSortentsTable(order, AcDb::kForRead, false) == Acad::eOk && order) {
        order->getFullDrawOrder(ids);
        order->close();
    } else {
        for (const AcDbObjectId& id : space->zunEntities()) ids.append(id);
    }
    space->close();
    return ids;
}

// Images first, in draw order, then the other entities in draw order on top.
void DrawAll(PictureDrawer& drawer, const AcDbObjectIdArray& ids) {
    for (int pass = 0; pass < 2; ++pass) {
        for (const AcDbObjectId& id : ids) {
            AcDbEntity* entity = nullptr;
            if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) continue;
            const AcDbRasterImage* image = AcDbRasterImage::cast(entity);
            if (entity->visibility() == AcDb::kVisible) {
                if (pass == 0 && image) drawer.DrawImage(*image);
                if (pass == 1 && !image) drawer.DrawEntity(*entity);
            }
            entity->close();
        }
    }
}

bool WritePng(const PictureCanvas& canvas, const std::wstring& path, std::string& error) {
    zun::os::ReplacementFile file;
    if (const std::error_code opened = file.Open(cad::PathFromWide(path)); opened) {
        error = opened.message();
        return false;
    }
    const PngFunctions& api = Png();
    if (!api.failure.empty()) {
        error = api.failure;
        return false;
    }
    png_structp png = api.png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? api.png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        api.png_destroy_write_struct(&png, &info);
        error = "out of memory";
        return false;
    }
    if (setjmp(*api.png_set_longjmp_fn(png, longjmp, sizeof(std::jmp_buf)))) {
        api.png_destroy_write_struct(&png, &info);
        error = "the image could not be encoded";
        return false;
    }
    api.png_init_io(png, file.Stream());
    api.png_set_IHDR(png, info, canvas.width(), canvas.height(), 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    api.png_write_info(png, info);
    static_assert(sizeof(Rgb) == 3);
    for (int row = 0; row < canvas.height(); ++row) {
        const Rgb* first = canvas.pixels().data() + static_cast<size_t>(row) * canvas.width();
        api.png_write_row(png, reinterpret_cast<png_const_bytep>(first));
    }
    api.png_write_end(png, nullptr);
    api.png_destroy_write_struct(&png, &info);
    if (const std::error_code committed = file.Commit(); committed) {
        error = committed.message();
        return false;
    }
    return true;
}

void CmdPngOut() {
    cad::Editor& editor = cad::TheEditor();
    AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
    if (!database) {
        editor.CommandFailed("no drawing is open");
        return;
    }
    std::vector<ACHAR> name(kNameCapacity);
    if (acedGetString(1, L"\nEnter PNG file name: ", name.data(), name.size()) != RTNORM) return;
    std::wstring path = name.data();
    if (path.empty()) {
        if (cad::CommandFrame* frame = editor.CurrentFrame()) frame->cancelled = true;
        return;
    }
    if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"')
        path = path.substr(1, path.size() - 2);
    if (!cad::PathFromWide(path).has_extension()) path += L".png";
    acedInitGet(RSG_NOZERO | RSG_NONEG, nullptr);
    int width = kDefaultWidth;
    const int answered = cad::AskIntegerUpTo(
        (L"\nWidth in pixels <" + std::to_wstring(kDefaultWidth) + L">: ").c_str(), kLargestSide,
        &width);
    if (answered == RTCAN) return;
    if (answered == RTNONE) width = kDefaultWidth;

    const AcDbObjectIdArray ids = DrawOrder(database);
    if (CountPictureEntities(ids) > kPictureEntityBudget) {
        editor.CommandFailed("the drawing holds more than " + std::to_string(kPictureEntityBudget) +
                             " entities with its blocks; it is not pictured");
        return;
    }
    // The view: the extents of what is shown, measured by drawing it at the scale the extents
    // the entities claim suggest (which judges how finely curves and text are drawn).
    AcDbExtents claimed;
    for (const AcDbObjectId& id : ids) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) continue;
        AcDbExtents extents;
        if (entity->getGeomExtents(extents) == Acad::eOk && !extents.isEmpty())
            claimed.addExt(extents);
        entity->close();
    }
    double guess = 1;
    if (!claimed.isEmpty()) {
        const double span = std::max(claimed.maxPoint().x - claimed.minPoint().x,
                                     claimed.maxPoint().y - claimed.minPoint().y);
        if (span > 0) guess = width / span;
    }
    AcDbExtents view;
    {
        PictureCanvas measuring(0, 0, 0, 0, guess);
        PictureDrawer measurer(*database, measuring, &view);
        DrawAll(measurer, ids);
    }
    if (view.isEmpty()) {
        editor.CommandFailed("the drawing shows nothing to picture");
        return;
    }
    double left = view.minPoint().x, bottom = view.minPoint().y;
    double spanX = view.maxPoint().x - left, spanY = view.maxPoint().y - bottom;
    // A drawing of one point or one horizontal or vertical line still gets a square around it.
    const double side = std::max({spanX, spanY, 1e-9});
    if (spanX <= side * 1e-6) left -= (side - spanX) / 2, spanX = side;
    if (spanY <= side * 1e-6) bottom -= (side - spanY) / 2, spanY = side;
    const double margin = std::max(spanX, spanY) * kMargin;
    left -= margin;
    bottom -= margin;
    spanX += 2 * margin;
    spanY += 2 * margin;
    const double scale = width / spanX;
    const double rows = std::max(1.0, std::ceil(spanY * scale - 1e-9));
    if (rows > kLargestSide) {
        editor.CommandFailed("the picture would be " + std::to_string(std::lround(rows)) +
                             " pixels high; a picture is at most " + std::to_string(kLargestSide));
        return;
    }
    const int height = static_cast<int>(rows);
    PictureCanvas canvas(width, height, left, bottom + spanY - height / scale, scale);
    PictureDrawer drawer(*database, canvas);
    DrawAll(drawer, ids);
    std::string error;
    if (!WritePng(canvas, path, error))
        editor.CommandFailed("cannot write " + cad::Utf8FromWide(path) + ": " + error);
}

}  // namespace

void RegisterPngOut() {
    acedRegCmds->addCommand(cad::kHostCommandGroup, L"PNGOUT", L"PNGOUT", ACRX_CMD_MODAL,
                            CmdPngOut);
}

}  // namespace zun::zuncad
