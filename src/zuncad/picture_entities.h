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

class PictureDrawer {
public:
    PictureDrawer(AcDbDatabase& database, PictureCanvas& canvas);
    ~PictureDrawer();
    PictureDrawer(const PictureDrawer&) = delete;
    PictureDrawer& operator=(const PictureDrawer&) = delete;

    // A raster image entity: its pixels (those its definition keeps, else its file's), else its
    // outline in grey, once named as unreadable.
    void DrawImage(const AcDbRasterImage& image);
    // Any other entity of model space.
    void DrawEntity(const AcDbEntity& entity);

private:
    struct Context;
    struct Caches;
    void Draw(const AcDbEntity& entity, const Context& outer, int32_t depth);
    void DrawReference(const AcDbBlockReference& reference, const Context& context, int32_t depth);
    void DrawPieces(const AcDbEntity& entity, const Context& context, int32_t depth);
    void DrawText(const AcDbText& text, const std::wstring& shown, const Context& context);
    void DrawStrokes(std::vector<AcGePoint3dArray> strokes, const Context& context);
    void DrawFilled(const std::vector<AcGePoint3dArray>& loops, const Context& context);
    void DrawWidePolyline(const AcDbPolyline& polyline, const Context& context);
    Context Settle(const AcDbEntity& entity, const Context& outer) const;

    AcDbDatabase& database_;
    PictureCanvas& canvas_;
    std::unique_ptr<Caches> caches_;
    std::set<std::wstring> unreadable_;
};

}  // namespace zun::zuncad
