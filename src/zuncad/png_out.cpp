// PNGOUT; see png_out.h.
//
// The picture maps the view rectangle (world x and y, the drawing seen from above) onto a
// raster whose width the user gives; the height follows from the view's shape. World y grows
// upwards, raster rows downwards. Lines are drawn with Bresenham's walk between the raster
// points of consecutive stroke vertices. An image is painted over its (clipped, possibly
// rotated) outline row by row: each raster pixel's centre, taken back to world coordinates, is
// written as origin + s u + t v in the image's placement (u along its width, v up its height),
// and (s, t) in [0, 1) picks the image pixel (s times the width, (1 - t) times the height, rows
// counted from the top). Its colour goes to grey by the usual luminance weights.
#include "zuncad/png_out.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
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
#include "platform/imaging/image.h"
#include "platform/imaging/image_file.h"
#include "platform/os/file_replace.h"
#include "platform/os/paths.h"

namespace zun::zuncad {

namespace {

constexpr int kDefaultWidth = 1024;
constexpr int kLargestSide = 16384;
constexpr double kMargin = 0.02;  // share of the view left blank around the drawing
constexpr unsigned char kInk = 0;
constexpr unsigned char kImageGrey = 200;
constexpr unsigned char kGround = 255;
constexpr size_t kNameCapacity = 4096;

struct Canvas {
    int width = 0, height = 0;
    double left = 0, bottom = 0, scale = 1;  // world to pixels
    std::vector<unsigned char> pixels;       // one grey byte a pixel, rows top down

    double Column(double x) const { return (x - left) * scale; }
    double Row(double y) const { return height - 1 - (y - bottom) * scale; }
    void Set(int column, int row, unsigned char value) {
        if (column < 0 || row < 0 || column >= width || row >= height) return;
        pixels[static_cast<size_t>(row) * width + column] = value;
    }
    void Line(const AcGePoint3d& a, const AcGePoint3d& b) {
        int x0 = static_cast<int>(std::lround(Column(a.x))),
            y0 = static_cast<int>(std::lround(Row(a.y)));
        const int x1 = static_cast<int>(std::lround(Column(b.x))),
                  y1 = static_cast<int>(std::lround(Row(b.y)));
        const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
        const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
        int error = dx + dy;
        for (;;) {
            Set(x0, y0, kInk);
            if (x0 == x1 && y0 == y1) return;
            const int twice = 2 * error;
            if (twice >= dy) {
                error += dy;
                x0 += sx;
            }
            if (twice <= dx) {
                error += dx;
                y0 += sy;
            }
        }
    }
    double WorldX(double column) const { return left + column / scale; }
    double WorldY(double row) const { return bottom + (height - 1 - row) / scale; }
    // Fills a convex polygon of world points, each pixel with the shade `paint` gives for the
    // world point of its centre (or leaves it when `paint` says so).
    void Fill(const AcGePoint3dArray& corners, unsigned char value) {
        Fill(corners, [value](double, double, unsigned char& shade) {
            shade = value;
            return true;
        });
    }
    void Fill(const AcGePoint3dArray& corners,
              const std::function<bool(double, double, unsigned char&)>& paint) {
        if (corners.length() < 3) return;
        double top = height, low = -1;
        for (const AcGePoint3d& p : corners) {
            top = std::min(top, Row(p.y));
            low = std::max(low, Row(p.y));
        }
        const int first = std::max(0, static_cast<int>(std::ceil(top)));
        const int last = std::min(height - 1, static_cast<int>(std::floor(low)));
        for (int row = first; row <= last; ++row) {
            double from = width, to = -1;
            for (int32_t i = 0; i < corners.length(); ++i) {
                const AcGePoint3d& p = corners[i];
                const AcGePoint3d& q = corners[(i + 1) % corners.length()];
                const double r0 = Row(p.y), r1 = Row(q.y);
                if ((row < std::min(r0, r1)) || (row > std::max(r0, r1)) || r0 == r1) continue;
                const double t = (row - r0) / (r1 - r0);
                const double column = Column(p.x) + t * (Column(q.x) - Column(p.x));
                from = std::min(from, column);
                to = std::max(to, column);
            }
            for (int column = std::max(0, static_cast<int>(std::ceil(from)));
                 column <= std::min(width - 1, static_cast<int>(std::floor(to))); ++column) {
                unsigned char shade = kGround;
                if (paint(WorldX(column), WorldY(row), shade)) Set(column, row, shade);
            }
        }
    }
};

// Paints one raster image entity: the pixels its definition holds or its file has, else its outline
// in grey (and says so).
void PaintImage(Canvas& canvas, const AcDbRasterImage& image, std::set<std::wstring>& unreadable) {
    AcGePoint3dArray outline;
    if (image.getVertices(outline) != Acad::eOk) return;
    AcGePoint3d origin;
    AcGeVector3d u, v;
    image.getOrientation(origin, u, v);
    // The pixels the definition keeps (with the module's edits), else its file's.
    std::wstring path;
    Atil::Image pixels;
    Atil::FileStatus status = Atil::FileStatus::kNotFound;
    AcDbRasterImageDef* definition = nullptr;
    if (acdbOpenObject(definition, image.imageDefId(), AcDb::kForRead) == Acad::eOk) {
        path = definition->activeFileName();
        if (const Atil::Image* kept = definition->zunKeptImage()) {
            pixels = *kept;
            status = Atil::FileStatus::kOk;
        }
        definition->close();
    }
    if (status != Atil::FileStatus::kOk && !path.empty())
        status = Atil::ReadImageFile(zun::os::NativePath(path), pixels);
    const double determinant = u.x * v.y - u.y * v.x;
    if ((status != Atil::FileStatus::kOk && status != Atil::FileStatus::kDamaged) ||
        !pixels.isValid() || determinant == 0) {
        if (unreadable.insert(path).second)
            cad::TheEditor().PrintLine(L"The image " + path +
                                       L" cannot be read; its outline is shown.");
        canvas.Fill(outline, kImageGrey);
        return;
    }
    Atil::ImageContext context(pixels);
    const Atil::DataModel& model = pixels.dataModel();
    const int32_t bits = model.bitsPerPixel();
    const int32_t columns = pixels.size().width, rows = pixels.size().height;
    canvas.Fill(outline, [&](double x, double y, unsigned char& shade) {
        const double dx = x - origin.x, dy = y - origin.y;
        const double s = (dx * v.y - dy * v.x) / determinant;
        const double t = (u.x * dy - u.y * dx) / determinant;
        if (s < 0 || s >= 1 || t < 0 || t >= 1) return false;
        const auto column = static_cast<int32_t>(s * columns);
        const auto row = static_cast<int32_t>((1 - t) * rows);
        const std::uint32_t stored = bits == 1   ? context.get1(column, row)
                                     : bits == 8 ? context.get8(column, row)
                                                 : context.get32(column, row);
        const Atil::RgbColor colour = model.colorOf(stored);
        const std::uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF,
                            blue = (colour >> 16) & 0xFF;
        shade = static_cast<unsigned char>((red * 299 + green * 587 + blue * 114) / 1000);
        return true;
    });
}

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

bool WritePng(const Canvas& canvas, const std::wstring& path, std::string& error) {
    zun::os::ReplacementFile file;
    if (const std::error_code opened = file.Open(cad::PathFromWide(path)); opened) {
        error = opened.message();
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "the image could not be encoded";
        return false;
    }
    png_init_io(png, file.Stream());
    png_set_IHDR(png, info, canvas.width, canvas.height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = 0; row < canvas.height; ++row)
        png_write_row(png, canvas.pixels.data() + static_cast<size_t>(row) * canvas.width);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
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
    const int answered = acedGetInt(
        (L"\nWidth in pixels <" + std::to_wstring(kDefaultWidth) + L">: ").c_str(), &width);
    if (answered == RTCAN) return;
    if (answered == RTNONE) width = kDefaultWidth;
    width = std::min(width, kLargestSide);

    const AcDbObjectIdArray ids = DrawOrder(database);
    // The view: the extents of what is drawn, else the limits.
    AcDbExtents view;
    for (const AcDbObjectId& id : ids) {
        AcDbEntity* entity = nullptr;
        if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) continue;
        AcDbExtents extents;
        if (entity->getGeomExtents(extents) == Acad::eOk && !extents.isEmpty())
            view.addExt(extents);
        entity->close();
    }
    if (view.isEmpty()) view.set(database->limmin(), database->limmax());
    double left = view.minPoint().x, bottom = view.minPoint().y;
    double spanX = view.maxPoint().x - left, spanY = view.maxPoint().y - bottom;
    if (spanX <= 0) spanX = 1;
    if (spanY <= 0) spanY = spanX;
    left -= spanX * kMargin;
    bottom -= spanY * kMargin;
    spanX *= 1 + 2 * kMargin;
    spanY *= 1 + 2 * kMargin;

    Canvas canvas;
    canvas.width = width;
    canvas.scale = (width - 1) / spanX;
    canvas.height =
        std::clamp(static_cast<int>(std::lround(spanY * canvas.scale)) + 1, 1, kLargestSide);
    canvas.left = left;
    canvas.bottom = bottom;
    canvas.pixels.assign(static_cast<size_t>(canvas.width) * canvas.height, kGround);
    const double tolerance = 0.5 / canvas.scale;

    // Images first, in draw order, then the other entities in draw order on top.
    std::set<std::wstring> unreadable;
    for (int pass = 0; pass < 2; ++pass) {
        for (const AcDbObjectId& id : ids) {
            AcDbEntity* entity = nullptr;
            if (acdbOpenAcDbEntity(entity, id, AcDb::kForRead) != Acad::eOk) continue;
            AcDbRasterImage* image = AcDbRasterImage::cast(entity);
            if (pass == 0 && image) {
                PaintImage(canvas, *image, unreadable);
            } else if (pass == 1 && !image && entity->visibility() == AcDb::kVisible) {
                std::vector<AcGePoint3dArray> strokes;
                entity->zunStrokes(strokes, tolerance);
                for (const AcGePoint3dArray& stroke : strokes) {
                    if (stroke.length() == 1) canvas.Line(stroke[0], stroke[0]);
                    for (int32_t i = 1; i < stroke.length(); ++i)
                        canvas.Line(stroke[i - 1], stroke[i]);
                }
            }
            entity->close();
        }
    }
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
