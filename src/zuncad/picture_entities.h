// What PNGOUT draws of each entity, and how: the walk that settles an entity's colour and
// linetype (by layer, by block, its own), enters block references with their transform, takes
// the kinds the host keeps as records (dimensions, leaders) and paragraph text through their
// pieces, and paints texts as their glyphs: a TrueType style through the host's font engine, an
// SHX style through the vector fonts the loaded module lends (the default face when none can be
// had).
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/cad/database.h"
#include "platform/cad/database_entities.h"
#include "platform/cad/database_image.h"
#include "zuncad/picture_canvas.h"

namespace zun::zuncad {

// The most blocks the picture enters one inside another; deeper entities are not drawn.
inline constexpr int32_t kPictureBlockDepth = 16;

class PictureDrawer {
public:
    // Paints on the canvas; with `measured`, paints nothing and gathers there the world extents
    // of what it would paint (the canvas then sets only the scale that curves and text are
    // judged at).
    PictureDrawer(AcDbDatabase& database, PictureCanvas& canvas, AcDbExtents* measured = nullptr);
    ~PictureDrawer();
    PictureDrawer(const PictureDrawer&) = delete;
    PictureDrawer& operator=(const PictureDrawer&) = delete;

    // A raster image entity: its pixels (those its definition keeps, else its file's), else its
    // outline in grey, once named as unreadable; `transform` takes an image inside a block from
    // the block's coordinates into the world's.
    void DrawImage(const AcDbRasterImage& image, const AcGeMatrix3d& transform = AcGeMatrix3d());
    // Any other entity of model space.
    void DrawEntity(const AcDbEntity& entity);

private:
    struct Context;
    struct Caches;
    void Draw(const AcDbEntity& entity, const Context& outer, int32_t depth);
    void DrawReference(const AcDbBlockReference& reference, const Context& context, int32_t depth);
    void DrawParagraph(const AcDbMText& paragraph, const Context& context, int32_t depth);
    void DrawMesh(const AcDbOldPolyline& polyline, const Context& context);
    void DrawRecord(const zun::cad::UnknownEntity& entity, const Context& context, int32_t depth);
    void DrawPieces(const AcDbEntity& entity, const Context& context, int32_t depth);
    void DrawText(const AcDbText& text, const std::wstring& shown, const Context& context);
    void DrawStrokes(std::vector<AcGePoint3dArray> strokes, const Context& context);
    void DrawFilled(const std::vector<AcGePoint3dArray>& loops, const Context& context);
    void DrawWidePolyline(const AcDbPolyline& polyline, const Context& context);
    Context Settle(const AcDbEntity& entity, const Context& outer) const;
    // Whether what reaches over the box (picture coordinates) is to be painted; when measuring,
    // the box is gathered instead.
    bool Reach(double minX, double minY, double maxX, double maxY);

    AcDbDatabase& database_;
    PictureCanvas& canvas_;
    AcDbExtents* measured_;
    std::unique_ptr<Caches> caches_;
    std::set<std::wstring> unreadable_;
};

}  // namespace zun::zuncad
