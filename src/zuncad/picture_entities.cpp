// The entities of a picture; see picture_entities.h.
//
// Colours. An entity's colour is its own (an index of the drawing's 256-colour palette or a true
// colour), its layer's when by layer, and the block reference's it is drawn through when by
// block (black at the top). Index 7, white on a dark screen, is black on the picture's paper.
// The palette: 1 to 9 are the named colours; 10 to 249 are 24 hues 15 degrees apart, each in
// five shades of value (1, 0.8, 0.6, 0.5, 0.3), every second one paled to half saturation;
// 250 to 255 are greys.
//
// Linetypes. A linetype's dashes (positive a dash, negative a gap, 0 a dot) are scaled by the
// drawing's LTSCALE and the entity's own scale and laid along each polyline from its start,
// running on through its vertices. A pattern whose period would be under a few pixels shows as
// a continuous line, as it would on a screen.
//
// Text. A single-line text is set from its start on the baseline: its position, or for another
// alignment its alignment point less the share of its advance and height the alignment asks
// for. Its glyphs come in its own frame (x along the baseline, y up, drawing units) and are
// carried by the text's rotation and every enclosing block transform into the picture. A
// TrueType face is rendered by the font engine at a few times the picture's size, in a cell of
// 1.625 text heights as the rasteriser sets it and in the face's own proportions (a viewer shows
// a width factor of 1 so), widened by the width factor afterwards; each picture pixel shows the
// share of a grid of its points that fall on the bitmap's black pixels.
#include "zuncad/picture_entities.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/cad/database_dxf.h"
#include "platform/cad/database_internal.h"
#include "platform/cad/database_tables.h"
#include "platform/cad/editor_core.h"
#include "platform/cad/editor_sysvars.h"
#include "platform/cad/text_extents.h"
#include "platform/cad/text_glyphs.h"
#include "platform/cad/truetype_font.h"
#include "platform/imaging/image_file.h"
#include "platform/os/paths.h"

namespace zun::zuncad {

namespace {

constexpr Rgb kInk{0, 0, 0};
constexpr Rgb kUnreadableImage{200, 200, 200};
constexpr int16_t kWhiteOnScreen = 7;
// A linetype period shorter than this many pixels shows as a continuous line.
constexpr double kFinestDashPeriod = 4.0;
// The most pieces the dashes of one stroke may make.
constexpr size_t kMostDashPieces = 100000;
// Sizes of TrueType text rendering: the cell per text height, the picture size the cell is
// rendered at least at, and the largest cell rendered.
constexpr double kCellPerHeight = 1.625;
constexpr double kSmallestRenderedCell = 48.0;
constexpr int32_t kLeastOversampling = 2;
constexpr int32_t kMostTextSamplesPerSide = 4;
constexpr int32_t kMostOversampling = 16;
constexpr double kLargestRenderedCell = 2048.0;
// Flags of a polyline (group 70) and of its vertices.
constexpr int16_t kPolygonMesh = 16;
constexpr int16_t kPolyfaceMesh = 64;
constexpr int32_t kMeshVertex = 64;
constexpr int32_t kFaceRecord = 128;
// Chords per bulged segment of a wide polyline.
// How far a wide polyline's mitred corner may reach from its vertex, in half widths.
constexpr double kMiterLimit = 10.0;
constexpr int32_t kWideArcSteps = 16;

Rgb PaletteColour(int32_t index) {
    static const std::array<Rgb, 256> kPalette = [] {
        std::array<Rgb, 256> palette{};
        const Rgb named[10] = {{0, 0, 0},       {255, 0, 0},    {255, 255, 0}, {0, 255, 0},
                               {0, 255, 255},   {0, 0, 255},    {255, 0, 255}, {0, 0, 0},
                               {128, 128, 128}, {192, 192, 192}};
        for (int32_t i = 0; i < 10; ++i) palette[i] = named[i];
        constexpr double kValues[5] = {1.0, 0.8, 0.6, 0.5, 0.3};
        for (int32_t i = 10; i < 250; ++i) {
            const double hue = (i / 10 - 1) * 15.0;
            const double value = kValues[(i % 10) / 2];
            const double saturation = i % 2 == 0 ? 1.0 : 0.5;
            // Hue, saturation and value to red, green and blue.
            const double sector = hue / 60.0;
            const double f = sector - std::floor(sector);
            const double p = value * (1 - saturation), q = value * (1 - saturation * f),
                         t = value * (1 - saturation * (1 - f));
            double r = value, g = t, b = p;
            switch (static_cast<int32_t>(sector) % 6) {
                case 1:
                    r = q, g = value, b = p;
                    break;
                case 2:
                    r = p, g = value, b = t;
                    break;
                case 3:
                    r = p, g = q, b = value;
                    break;
                case 4:
                    r = t, g = p, b = value;
                    break;
                case 5:
                    r = value, g = p, b = q;
                    break;
                default:
                    break;
            }
            palette[i] = {static_cast<std::uint8_t>(std::lround(r * 255)),
                          static_cast<std::uint8_t>(std::lround(g * 255)),
                          static_cast<std::uint8_t>(std::lround(b * 255))};
        }
        constexpr std::uint8_t kGreys[6] = {51, 80, 105, 130, 190, 255};
        for (int32_t i = 0; i < 6; ++i) palette[250 + i] = {kGreys[i], kGreys[i], kGreys[i]};
        return palette;
    }();
    return kPalette[static_cast<size_t>(std::clamp(index, 0, 255))];
}

Rgb ColourOf(const AcCmColor& colour) {
    if (colour.isByColor()) return {colour.red(), colour.green(), colour.blue()};
    const int32_t index = std::abs(colour.colorIndex());
    return index == kWhiteOnScreen ? kInk : PaletteColour(index);
}

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

// %%d, %%p and %%c are the degree, plus-minus and diameter signs, %%% a percent sign; %%u and
// %%o (under- and overline) are left out.
std::wstring WithSpecialSigns(const std::wstring& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, L"%%") == 0 && i + 2 < text.size()) {
            const wchar_t code = static_cast<wchar_t>(std::towlower(text[i + 2]));
            const wchar_t sign = code == L'd'   ? L'\u00B0'
                                 : code == L'p' ? L'\u00B1'
                                 : code == L'c' ? L'\u2300'
                                 : code == L'%' ? L'%'
                                                : 0;
            if (sign || code == L'u' || code == L'o') {
                if (sign) out.push_back(sign);
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// Cuts a polyline into its dashes; `pattern` in drawing units.
std::vector<AcGePoint3dArray> Dashed(const AcGePoint3dArray& stroke,
                                     const std::vector<double>& pattern) {
    std::vector<AcGePoint3dArray> pieces;
    size_t element = 0;
    double left = std::fabs(pattern[0]);  // of the current element
    AcGePoint3dArray current;
    auto on = [&] { return pattern[element] >= 0; };
    if (on()) current.append(stroke[0]);
    for (int32_t i = 1; i < stroke.length() && pieces.size() < kMostDashPieces; ++i) {
        const AcGePoint3d a = stroke[i - 1], b = stroke[i];
        const double length = a.distanceTo(b);
        double at = 0;
        while (length - at > left && pieces.size() < kMostDashPieces) {
            at += left;
            const AcGePoint3d p = a + (b - a) * (at / length);
            if (pattern[element] == 0) {
                pieces.push_back({p});
            } else if (on()) {
                current.append(p);
                pieces.push_back(std::move(current));
                current = AcGePoint3dArray();
            }
            element = (element + 1) % pattern.size();
            left = std::fabs(pattern[element]);
            if (on()) current.append(p);
        }
        left -= length - at;
        if (on() && pattern[element] != 0) current.append(b);
    }
    if (current.length() >= 2) pieces.push_back(std::move(current));
    return pieces;
}

// The groups an entity writes of itself.
std::vector<zun::cad::DxfGroup> GroupsOf(const AcDbEntity& entity) {
    AcDbDxfFiler out(entity.database() ? entity.database()->zunState().version : AcDb::kDHL_CURRENT,
                     17);
    entity.dxfOutFields(&out);
    return std::move(out.output());
}

// An opened object, closed when this goes.
template <typename T>
struct Opened {
    T* object = nullptr;
    explicit Opened(AcDbObjectId id) {
        if (acdbOpenObject(object, id, AcDb::kForRead) != Acad::eOk) object = nullptr;
    }
    ~Opened() {
        if (object) object->close();
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
    T* operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }
};

// The record called `name` in the symbol table `table`; null when there is none.
AcDbObjectId RecordNamed(AcDbObjectId table, const std::wstring& name) {
    Opened<AcDbSymbolTable> symbols(table);
    AcDbObjectId id;
    if (!symbols || symbols->getAt(name.c_str(), id) != Acad::eOk) return {};
    return id;
}

}  // namespace

// How an entity is drawn once its colour and linetype are settled, and what it passes on to
// the entities of a block it references.
struct PictureDrawer::Context {
    AcGeMatrix3d transform;  // the entity's coordinates into world coordinates
    Rgb colour = kInk;
    std::wstring layer = L"0";
    std::vector<double> dashes;  // drawing units; empty is continuous
    bool visible = true;
};

struct PictureDrawer::Caches {
    struct Layer {
        Rgb colour = kInk;
        bool shown = true;
        AcDbObjectId linetype;
    };
    struct Style {
        std::wstring face;  // TrueType; empty for an SHX style
        bool bold = false, italic = false;
        std::wstring font, bigfont;
        bool vertical = false;
        double size = 0;
    };
    std::map<std::wstring, Layer> layers;
    std::map<AcDbObjectId, std::vector<double>> linetypes;  // unscaled dashes
    std::map<std::wstring, Style> styles;
    std::map<std::tuple<std::wstring, int32_t, int32_t, bool, bool>,
             std::unique_ptr<zun::cad::TrueTypeFont>>
        fonts;
    double linetypeScale = 1;

    const Layer& LayerNamed(AcDbDatabase& database, const std::wstring& name) {
        const std::wstring key = Upper(name);
        if (auto found = layers.find(key); found != layers.end()) return found->second;
        Layer layer;
        Opened<AcDbLayerTableRecord> record(RecordNamed(database.layerTableId(), name));
        if (record) {
            layer.colour = ColourOf(record->color());
            layer.shown =
                !record->isOff() && !record->isFrozen() && record->color().colorIndex() >= 0;
            layer.linetype = record->linetypeObjectId();
        }
        return layers.emplace(key, layer).first->second;
    }

    const std::vector<double>& Dashes(AcDbObjectId id) {
        if (auto found = linetypes.find(id); found != linetypes.end()) return found->second;
        std::vector<double> dashes;
        Opened<AcDbLinetypeTableRecord> record(id);
        if (record) {
            double period = 0;
            for (int32_t i = 0; i < record->numDashes(); ++i) {
                dashes.push_back(record->dashLengthAt(i));
                period += std::fabs(dashes.back());
            }
            if (period <= 0) dashes.clear();
        }
        return linetypes.emplace(id, std::move(dashes)).first->second;
    }

    const Style& StyleNamed(AcDbDatabase& database, const std::wstring& name) {
        const std::wstring key = Upper(name);
        if (auto found = styles.find(key); found != styles.end()) return found->second;
        Style style;
        Opened<AcDbTextStyleTableRecord> record(RecordNamed(database.textStyleTableId(), name));
        if (record) {
            ACHAR* face = nullptr;
            int32_t charset = 0, pitch = 0;
            if (record->font(face, style.bold, style.italic, charset, pitch) == Acad::eOk)
                style.face = face ? face : L"";
            acutDelString(face);
            const ACHAR* font = nullptr;
            const ACHAR* bigfont = nullptr;
            record->fileName(font);
            record->bigFontFileName(bigfont);
            style.font = font ? font : L"";
            style.bigfont = bigfont ? bigfont : L"";
            style.vertical = record->isVertical();
            style.size = record->textSize();
        }
        return styles.emplace(key, style).first->second;
    }

    const zun::cad::TrueTypeFont* Font(const std::wstring& face, int32_t cell, int32_t width,
                                       bool bold, bool italic) {
        auto& font = fonts[{face, cell, width, bold, italic}];
        if (!font) {
            zun::cad::FontRequest request;
            request.face = face;
            request.cellHeight = cell;
            request.averageWidth = width;
            request.bold = bold;
            request.italic = italic;
            font = zun::cad::TrueTypeFont::Create(request);
        }
        return font.get();
    }
};

PictureDrawer::PictureDrawer(AcDbDatabase& database, PictureCanvas& canvas, AcDbExtents* measured)
    : database_(database),
      canvas_(canvas),
      measured_(measured),
      caches_(std::make_unique<Caches>()) {
    if (const zun::cad::HeaderVariable* scale = database.zunState().FindHeader("LTSCALE");
        scale && !scale->groups.empty() && scale->groups[0].asDouble() > 0)
        caches_->linetypeScale = scale->groups[0].asDouble();
}

PictureDrawer::~PictureDrawer() = default;

bool PictureDrawer::Reach(double minX, double minY, double maxX, double maxY) {
    if (!measured_) return true;
    if (minX <= maxX && minY <= maxY) {
        const PicturePoint low = canvas_.ToWorld(minX, maxY), high = canvas_.ToWorld(maxX, minY);
        measured_->addPoint(AcGePoint3d(low.x, low.y, 0));
        measured_->addPoint(AcGePoint3d(high.x, high.y, 0));
    }
    return false;
}

PictureDrawer::Context PictureDrawer::Settle(const AcDbEntity& entity, const Context& outer) const {
    Context context;
    context.transform = outer.transform;
    // On layer 0 inside a block, an entity is on the reference's layer.
    const std::wstring own = entity.layer();
    context.layer = own == L"0" ? outer.layer : own;
    const Caches::Layer& layer = caches_->LayerNamed(database_, context.layer);
    context.visible = outer.visible && layer.shown && entity.visibility() == AcDb::kVisible;
    const AcCmColor colour = entity.color();
    context.colour = colour.isByLayer()   ? layer.colour
                     : colour.isByBlock() ? outer.colour
                                          : ColourOf(colour);
    const std::wstring linetype = Upper(entity.linetype());
    if (linetype == L"BYBLOCK") {
        context.dashes = outer.dashes;
    } else {
        const AcDbObjectId id = linetype == L"BYLAYER" ? layer.linetype : entity.linetypeId();
        const double scale = caches_->linetypeScale * entity.linetypeScale();
        for (const double dash : caches_->Dashes(id)) context.dashes.push_back(dash * scale);
    }
    return context;
}

void PictureDrawer::DrawImage(const AcDbRasterImage& image, const AcGeMatrix3d& transform) {
    AcGePoint3dArray vertices;
    if (image.getVertices(vertices) != Acad::eOk) return;
    PictureLoop outline;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (AcGePoint3d p : vertices) {
        p.transformBy(transform);
        outline.push_back({p.x, p.y});
        const PicturePoint q = canvas_.ToPicture(p.x, p.y);
        minX = std::min(minX, q.x), maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y), maxY = std::max(maxY, q.y);
    }
    if (!Reach(minX, minY, maxX, maxY)) return;
    AcGePoint3d origin;
    AcGeVector3d u, v;
    image.getOrientation(origin, u, v);
    origin.transformBy(transform);
    u.transformBy(transform);
    v.transformBy(transform);
    // The pixels the definition keeps (with the module's edits), else its file's.
    std::wstring path;
    Atil::Image pixels;
    Atil::FileStatus status = Atil::FileStatus::kNotFound;
    {
        Opened<AcDbRasterImageDef> definition(image.imageDefId());
        if (definition) {
            path = definition->activeFileName();
            if (const Atil::Image* kept = definition->zunKeptImage()) {
                pixels = *kept;
                status = Atil::FileStatus::kOk;
            }
        }
    }
    if (status != Atil::FileStatus::kOk && !path.empty())
        status = Atil::ReadImageFile(zun::os::NativePath(path), pixels);
    const bool readable =
        (status == Atil::FileStatus::kOk || status == Atil::FileStatus::kDamaged) &&
        pixels.isValid() && u.x * v.y - u.y * v.x != 0;
    if (!readable) {
        if (unreadable_.insert(path).second)
            cad::TheEditor().PrintLine(L"The image " + path +
                                       L" cannot be read; its outline is shown.");
        std::vector<PictureLoop> loops(1);
        for (const PicturePoint& p : outline) loops[0].push_back(canvas_.ToPicture(p.x, p.y));
        Coverage coverage(canvas_, minX, minY, maxX, maxY);
        coverage.Fill(loops);
        canvas_.Paint(coverage, kUnreadableImage);
        return;
    }
    canvas_.PaintImage(pixels, {origin.x, origin.y}, {u.x, u.y}, {v.x, v.y}, outline);
}

void PictureDrawer::DrawEntity(const AcDbEntity& entity) {
    Draw(entity, Context(), 0);
}

void PictureDrawer::Draw(const AcDbEntity& entity, const Context& outer, int32_t depth) {
    // Images of model space are painted first, beneath everything; those of blocks where met.
    const auto* image = AcDbRasterImage::cast(&entity);
    if (depth > kPictureBlockDepth || (image && depth == 0)) return;
    const Context context = Settle(entity, outer);
    if (!context.visible) return;
    if (image) {
        DrawImage(*image, context.transform);
    } else if (const auto* reference = AcDbBlockReference::cast(&entity)) {
        DrawReference(*reference, context, depth);
    } else if (const auto* definition = AcDbAttributeDefinition::cast(&entity)) {
        // Outside blocks a definition shows its tag; inside, a constant one shows its value and
        // the others are shown by their inserts' attributes.
        if (!definition->isInvisible() && depth == 0)
            DrawText(*definition, definition->tagConst(), context);
        else if (!definition->isInvisible() && definition->isConstant())
            DrawText(*definition, definition->textStringConst(), context);
    } else if (const auto* attribute = AcDbAttribute::cast(&entity)) {
        if (!attribute->isInvisible()) DrawText(*attribute, attribute->textStringConst(), context);
    } else if (const auto* text = AcDbText::cast(&entity)) {
        DrawText(*text, text->textStringConst(), context);
    } else if (const auto* hatch = AcDbHatch::cast(&entity)) {
        if (hatch->isSolidFill()) {
            std::vector<AcGePoint3dArray> loops;
            if (hatch->zunBoundaryLoops(loops) == Acad::eOk) DrawFilled(loops, context);
        } else {
            DrawPieces(entity, context, depth);
        }
    } else if (const auto* solid = AcDbSolid::cast(&entity)) {
        AcGePoint3d corners[4];
        for (uint16_t i = 0; i < 4; ++i) solid->getPointAt(i, corners[i]);
        DrawFilled({{corners[0], corners[1], corners[3], corners[2]}}, context);
    } else if (const auto* polyline = AcDbPolyline::cast(&entity);
               polyline && polyline->hasWidth()) {
        DrawWidePolyline(*polyline, context);
    } else if (const auto* old = AcDbOldPolyline::cast(&entity);
               old && (old->zunFlags() & (kPolyfaceMesh | kPolygonMesh)) != 0) {
        DrawMesh(*old, context);
    } else if (const auto* unknown = zun::cad::UnknownEntity::cast(&entity)) {
        DrawRecord(*unknown, context, depth);
    } else if (const auto* paragraph = AcDbMText::cast(&entity)) {
        DrawParagraph(*paragraph, context, depth);
    } else {
        std::vector<AcGePoint3dArray> strokes;
        entity.zunStrokes(strokes, 0.25 / canvas_.scale());
        DrawStrokes(std::move(strokes), context);
    }
}

void PictureDrawer::DrawReference(const AcDbBlockReference& reference, const Context& context,
                                  int32_t depth) {
    Opened<AcDbBlockTableRecord> block(reference.blockTableRecord());
    const std::vector<AcDbObjectId> ids =
        block ? block->zunEntities() : std::vector<AcDbObjectId>();
    // Each cell of a multiple insert is the block moved along the reference's turned axes, its
    // attributes with it.
    const AcGeMatrix3d toWorld = AcGeMatrix3d::planeToWorld(reference.normal());
    const AcGeVector3d across =
        AcGeVector3d(std::cos(reference.rotation()), std::sin(reference.rotation()), 0)
            .transformBy(toWorld);
    const AcGeVector3d up =
        AcGeVector3d(-std::sin(reference.rotation()), std::cos(reference.rotation()), 0)
            .transformBy(toWorld);
    const int32_t columns = std::max<int16_t>(1, reference.zunColumns());
    const int32_t rows = std::max<int16_t>(1, reference.zunRows());
    for (int32_t row = 0; row < rows; ++row) {
        for (int32_t column = 0; column < columns; ++column) {
            const AcGeMatrix3d cell =
                AcGeMatrix3d::translation(across * (column * reference.zunColumnSpacing()) +
                                          up * (row * reference.zunRowSpacing()));
            Context inner = context;
            inner.transform = context.transform * cell * reference.blockTransform();
            for (const AcDbObjectId& id : ids) {
                if (id.isErased()) continue;
                Opened<AcDbEntity> entity(id);
                if (entity) Draw(*entity.object, inner, depth + 1);
            }
            // The attributes are placed in the reference's own coordinates.
            Context placed = context;
            placed.transform = context.transform * cell;
            for (const AcDbObjectId& id : reference.zunAttributeIds()) {
                if (id.isErased()) continue;
                Opened<AcDbEntity> attribute(id);
                if (attribute) Draw(*attribute.object, placed, depth + 1);
            }
        }
    }
}

// A mesh kept as a polyline: a polygon mesh is a grid of M by N vertices (groups 71 and 72 of
// the polyline) drawn along its rows and columns; a polyface mesh is a list of positions
// (vertex flags 64 and 128) and then of faces (flag 128 alone) that name up to four of them by
// number from 1 (groups 71 to 74, negative for an edge not drawn).
void PictureDrawer::DrawMesh(const AcDbOldPolyline& polyline, const Context& context) {
    std::vector<AcGePoint3d> positions;
    std::vector<std::array<int32_t, 4>> faces;
    for (const AcDbObjectId& id : polyline.zunVertexIds()) {
        Opened<AcDbEntity> vertex(id);
        if (!vertex) continue;
        const std::vector<zun::cad::DxfGroup> groups = GroupsOf(*vertex.object);
        int32_t flags = 0;
        AcGePoint3d at;
        std::array<int32_t, 4> face{};
        for (const zun::cad::DxfGroup& g : groups) {
            if (g.code == 70) flags = g.asInt();
            if (g.code == 10) at.x = g.asDouble();
            if (g.code == 20) at.y = g.asDouble();
            if (g.code == 30) at.z = g.asDouble();
            if (g.code >= 71 && g.code <= 74) face[g.code - 71] = g.asInt();
        }
        if ((flags & kFaceRecord) != 0 && (flags & kMeshVertex) == 0)
            faces.push_back(face);
        else
            positions.push_back(at);
    }
    std::vector<AcGePoint3dArray> strokes;
    if ((polyline.zunFlags() & kPolyfaceMesh) != 0) {
        for (const std::array<int32_t, 4>& face : faces) {
            const int32_t corners = face[3] != 0 ? 4 : face[2] != 0 ? 3 : 2;
            for (int32_t i = 0; i < corners; ++i) {
                const int32_t from = face[i], to = face[(i + 1) % corners];
                if (from <= 0) continue;  // an invisible edge, or none
                const auto a = static_cast<size_t>(from) - 1;
                const auto b = static_cast<size_t>(std::abs(to)) - 1;
                if (a < positions.size() && b < positions.size())
                    strokes.push_back({positions[a], positions[b]});
            }
        }
    } else {
        const std::vector<zun::cad::DxfGroup> groups = GroupsOf(polyline);
        int32_t m = 0, n = 0;
        for (const zun::cad::DxfGroup& g : groups) {
            if (g.code == 71) m = g.asInt();
            if (g.code == 72) n = g.asInt();
        }
        if (m <= 0 || n <= 0 || static_cast<size_t>(m) * n > positions.size()) return;
        const bool closedM = (polyline.zunFlags() & 1) != 0,
                   closedN = (polyline.zunFlags() & 32) != 0;
        const auto at = [&](int32_t i, int32_t j) {
            return positions[static_cast<size_t>(i) * n + j];
        };
        for (int32_t i = 0; i < m; ++i) {
            AcGePoint3dArray row;
            for (int32_t j = 0; j < n; ++j) row.append(at(i, j));
            if (closedN) row.append(at(i, 0));
            strokes.push_back(row);
        }
        for (int32_t j = 0; j < n; ++j) {
            AcGePoint3dArray column;
            for (int32_t i = 0; i < m; ++i) column.append(at(i, j));
            if (closedM) column.append(at(0, j));
            strokes.push_back(column);
        }
    }
    DrawStrokes(std::move(strokes), context);
}

// A kind the host keeps as its records: a construction line or ray across the whole picture,
// else the pieces it explodes into, else the anonymous block its records name (the kinds a
// block shows: the dimensions of every sort, tables).
void PictureDrawer::DrawRecord(const zun::cad::UnknownEntity& entity, const Context& context,
                               int32_t depth) {
    const std::vector<zun::cad::DxfGroup> groups = GroupsOf(entity);
    const auto value = [&](int16_t code) {
        for (const zun::cad::DxfGroup& g : groups)
            if (g.code == code) return g.asDouble();
        return 0.0;
    };
    const bool ray = entity.typeName() == "RAY", line = entity.typeName() == "XLINE";
    if (ray || line) {
        // They are left out of the extents: they would reach to the ends of the world.
        if (measured_) return;
        const AcGePoint3d base(value(10), value(20), value(30));
        AcGeVector3d direction(value(11), value(21), value(31));
        if (direction.length() == 0) return;
        direction = direction / direction.length();
        const double reach = 2.0 * (canvas_.width() + canvas_.height()) / canvas_.scale();
        const PicturePoint centre = canvas_.ToWorld(canvas_.width() / 2.0, canvas_.height() / 2.0);
        const double far = reach + base.distanceTo(AcGePoint3d(centre.x, centre.y, base.z));
        DrawStrokes({{line ? base - direction * far : base, base + direction * far}}, context);
        return;
    }
    AcDbVoidPtrArray pieces;
    const bool exploded = entity.explode(pieces) == Acad::eOk;
    for (void* piece : pieces) {
        std::unique_ptr<AcDbEntity> owned(static_cast<AcDbEntity*>(piece));
        if (owned && exploded) Draw(*owned, context, depth + 1);
    }
    if (exploded) return;
    std::wstring name;
    for (const zun::cad::DxfGroup& g : groups)
        if (g.code == 2) name = g.asWide();
    if (name.size() < 2 || name[0] != L'*') return;
    AcDbBlockTable* table = nullptr;
    if (database_.getBlockTable(table, AcDb::kForRead) != Acad::eOk) return;
    AcDbObjectId blockId;
    const Acad::ErrorStatus found = table->getAt(name.c_str(), blockId);
    table->close();
    if (found != Acad::eOk) return;
    Opened<AcDbBlockTableRecord> block(blockId);
    if (!block) return;
    const std::vector<AcDbObjectId> ids = block->zunEntities();
    for (const AcDbObjectId& id : ids) {
        if (id.isErased()) continue;
        Opened<AcDbEntity> piece(id);
        if (piece) Draw(*piece.object, context, depth + 1);
    }
}

// Paragraph text through its lines as the host lays them out, each then set again about the
// point of its line that the attachment names (its left end, centre or right end), so that a
// line measured differently here keeps its place.
void PictureDrawer::DrawParagraph(const AcDbMText& paragraph, const Context& context,
                                  int32_t depth) {
    AcDbVoidPtrArray pieces;
    const bool exploded = paragraph.explode(pieces) == Acad::eOk;
    const int32_t column = (static_cast<int32_t>(paragraph.attachment()) - 1) % 3;
    const AcGeVector3d along = paragraph.direction().isZeroLength()
                                   ? AcGeVector3d::kXAxis
                                   : paragraph.direction().normal();
    for (void* piece : pieces) {
        std::unique_ptr<AcDbEntity> owned(static_cast<AcDbEntity*>(piece));
        auto* line = AcDbText::cast(owned.get());
        if (!exploded || !line) continue;
        if (column > 0) {
            // Measured as the layout measured it (a copy out of the drawing is measured without).
            const double advance =
                zun::cad::TextLineAdvance(paragraph.database(), line->zunStyleName(),
                                          line->textStringConst(), line->height(), 1.0);
            line->setHorizontalMode(column == 1 ? AcDb::kTextCenter : AcDb::kTextRight);
            line->setAlignmentPoint(line->position() + along * (advance * column / 2.0));
        }
        Draw(*line, context, depth + 1);
    }
}

// A kind drawn through the simpler entities it explodes into, which take its colour and
// linetype where they are by block.
void PictureDrawer::DrawPieces(const AcDbEntity& entity, const Context& context, int32_t depth) {
    AcDbVoidPtrArray pieces;
    if (entity.explode(pieces) != Acad::eOk) {
        for (void* piece : pieces) delete static_cast<AcDbEntity*>(piece);
        return;
    }
    for (void* piece : pieces) {
        std::unique_ptr<AcDbEntity> owned(static_cast<AcDbEntity*>(piece));
        if (owned) Draw(*owned, context, depth + 1);
    }
}

void PictureDrawer::DrawStrokes(std::vector<AcGePoint3dArray> strokes, const Context& context) {
    // Into world coordinates, then dashed, then onto the picture.
    for (AcGePoint3dArray& stroke : strokes)
        for (AcGePoint3d& p : stroke) p.transformBy(context.transform);
    if (!context.dashes.empty()) {
        double period = 0;
        for (const double dash : context.dashes) period += std::fabs(dash);
        if (period * canvas_.scale() >= kFinestDashPeriod) {
            std::vector<AcGePoint3dArray> dashed;
            for (const AcGePoint3dArray& stroke : strokes) {
                if (stroke.length() < 2) {
                    dashed.push_back(stroke);
                    continue;
                }
                for (AcGePoint3dArray& piece : Dashed(stroke, context.dashes))
                    dashed.push_back(std::move(piece));
            }
            strokes = std::move(dashed);
        }
    }
    std::vector<PictureLoop> lines;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const AcGePoint3dArray& stroke : strokes) {
        if (stroke.isEmpty()) continue;
        PictureLoop& line = lines.emplace_back();
        for (const AcGePoint3d& p : stroke) {
            line.push_back(canvas_.ToPicture(p.x, p.y));
            minX = std::min(minX, line.back().x), maxX = std::max(maxX, line.back().x);
            minY = std::min(minY, line.back().y), maxY = std::max(maxY, line.back().y);
        }
    }
    if (lines.empty() || !Reach(minX, minY, maxX, maxY)) return;
    Coverage coverage(canvas_, minX - 2, minY - 2, maxX + 2, maxY + 2);
    for (const PictureLoop& line : lines) coverage.Stroke(line, 1.0);
    canvas_.Paint(coverage, context.colour);
}

void PictureDrawer::DrawFilled(const std::vector<AcGePoint3dArray>& loops, const Context& context) {
    std::vector<PictureLoop> outlines;
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const AcGePoint3dArray& loop : loops) {
        PictureLoop& outline = outlines.emplace_back();
        for (AcGePoint3d p : loop) {
            p.transformBy(context.transform);
            outline.push_back(canvas_.ToPicture(p.x, p.y));
            minX = std::min(minX, outline.back().x), maxX = std::max(maxX, outline.back().x);
            minY = std::min(minY, outline.back().y), maxY = std::max(maxY, outline.back().y);
        }
    }
    if (!Reach(minX, minY, maxX, maxY)) return;
    Coverage coverage(canvas_, minX - 1, minY - 1, maxX + 1, maxY + 1);
    coverage.Fill(outlines);
    // An area thinner than a pixel still shows: its outline is stroked as a hairline.
    for (PictureLoop outline : outlines) {
        if (outline.empty()) continue;
        outline.push_back(outline.front());
        coverage.Stroke(outline, 1.0);
    }
    canvas_.Paint(coverage, context.colour);
}

// Each segment of a polyline with width is the area its width sweeps, one quadrilateral for a
// straight segment and a strip of them along a bulged one; segments of no width are hairlines.
// Where two wide segments meet, the corner is mitred: each side's edges are carried on to where
// they cross, and the wedge between them is filled, so that a corner shows no notch on its outer
// side; a corner so sharp that its mitre would reach further than kMiterLimit half widths is cut
// off square (bevelled) at the segments' corners instead.
void PictureDrawer::DrawWidePolyline(const AcDbPolyline& polyline, const Context& context) {
    const uint32_t count = polyline.numVerts();
    const uint32_t segments = polyline.isClosed() ? count : count - 1;
    // The corners of a wide segment at its two ends, left and right of its way, and its
    // directions there.
    struct Ends {
        bool wide = false;
        AcGePoint3d startLeft, startRight, endLeft, endRight, end;
        bool startWide = false, endWide = false;
        AcGeVector3d startAlong, endAlong;
        double endHalf = 0;
    };
    std::vector<Ends> ends;
    std::vector<AcGePoint3dArray> areas, hairlines;
    for (uint32_t i = 0; count >= 2 && i < segments; ++i) {
        double startWidth = 0, endWidth = 0, bulge = 0;
        polyline.getWidthsAt(i, startWidth, endWidth);
        polyline.getBulgeAt(i, bulge);
        const int32_t steps = bulge == 0 ? 1 : kWideArcSteps;
        AcGePoint3dArray centre;
        for (int32_t k = 0; k <= steps; ++k) {
            AcGePoint3d p;
            if (polyline.getPointAtParam(i + static_cast<double>(k) / steps, p) == Acad::eOk)
                centre.append(p);
        }
        Ends& segment = ends.emplace_back();
        if (centre.length() < 2) continue;
        if (startWidth == 0 && endWidth == 0) {
            hairlines.push_back(centre);
            continue;
        }
        AcGePoint3dArray left, right;
        for (int32_t k = 0; k < centre.length(); ++k) {
            const AcGePoint3d& before = centre[std::max(0, k - 1)];
            const AcGePoint3d& after = centre[std::min(centre.length() - 1, k + 1)];
            AcGeVector3d along = after - before;
            if (along.length() == 0) continue;
            along = along / along.length();
            const AcGeVector3d side(-along.y, along.x, 0);
            const double half =
                (startWidth + (endWidth - startWidth) * k / (centre.length() - 1)) / 2;
            left.append(centre[k] + side * half);
            right.append(centre[k] - side * half);
        }
        if (left.isEmpty()) continue;
        const int32_t n = centre.length();
        segment = {true,
                   left[0],
                   right[0],
                   left[left.length() - 1],
                   right[right.length() - 1],
                   centre[n - 1],
                   startWidth != 0,
                   endWidth != 0,
                   centre[1] - centre[0],
                   centre[n - 1] - centre[n - 2],
                   endWidth / 2};
        for (int32_t k = right.length() - 1; k >= 0; --k) left.append(right[k]);
        areas.push_back(left);
    }
    for (size_t i = 0; i < ends.size(); ++i) {
        const bool last = i + 1 == ends.size();
        if (last && !polyline.isClosed()) break;
        const Ends& a = ends[i];
        const Ends& b = ends[last ? 0 : i + 1];
        if (!a.wide || !b.wide || !a.endWide || !b.startWide) continue;
        const auto wedge = [&](const AcGePoint3d& from, const AcGePoint3d& to) {
            // Where the edge through `from` along a meets the edge through `to` along b.
            const double cross = a.endAlong.x * b.startAlong.y - a.endAlong.y * b.startAlong.x;
            if (cross != 0) {
                const double t =
                    ((to.x - from.x) * b.startAlong.y - (to.y - from.y) * b.startAlong.x) / cross;
                const AcGePoint3d mitre = from + a.endAlong * t;
                if (mitre.distanceTo(a.end) <= kMiterLimit * a.endHalf) {
                    areas.push_back(AcGePoint3dArray{a.end, from, mitre, to});
                    return;
                }
            }
            areas.push_back(AcGePoint3dArray{a.end, from, to});
        };
        wedge(a.endLeft, b.startLeft);
        wedge(a.endRight, b.startRight);
    }
    for (const AcGePoint3dArray& area : areas) DrawFilled({area}, context);
    if (!hairlines.empty()) DrawStrokes(std::move(hairlines), context);
}

void PictureDrawer::DrawText(const AcDbText& text, const std::wstring& shown,
                             const Context& context) {
    if (shown.empty()) return;
    const Caches::Style& style = caches_->StyleNamed(database_, text.zunStyleName());
    const double height = text.height() > 0 ? text.height() : style.size > 0 ? style.size : 1.0;
    // The text's frame: from its start on the baseline, along it and up, into the picture.
    const double c = std::cos(text.rotation()), s = std::sin(text.rotation());
    const AcGeMatrix3d toWorld = context.transform;
    const auto picture = [&](const AcGePoint3d& base, double x, double y) {
        AcGePoint3d p(base.x + x * c - y * s, base.y + x * s + y * c, base.z);
        p.transformBy(toWorld);
        return canvas_.ToPicture(p.x, p.y);
    };
    const double oblique = std::tan(text.oblique());
    const double mirrorX = text.isMirroredInX() ? -1 : 1, mirrorY = text.isMirroredInY() ? -1 : 1;
    const double widthFactor = text.widthFactor() > 0 ? text.widthFactor() : 1.0;
    // A TrueType bitmap's own frame into the text's: widened, slanted, mirrored.
    const auto local = [&](double x, double y) {
        return std::pair<double, double>{mirrorX * (x * widthFactor + y * oblique), mirrorY * y};
    };

    // The glyphs: SHX strokes, or a TrueType bitmap rendered `k` pixels a drawing unit.
    std::vector<AcGePoint3dArray> strokes;
    bool vector = false;
    if (style.face.empty()) {
        zun::cad::ShxTextRequest request;
        request.shown = shown;
        request.font = style.font;
        request.bigfont = style.bigfont;
        request.vertical = style.vertical;
        request.height = height;
        request.widthFactor = text.widthFactor();
        request.oblique = text.oblique();
        request.backward = text.isMirroredInX();
        request.upsideDown = text.isMirroredInY();
        request.tolerance = 0.25 / canvas_.scale();
        vector = zun::cad::StrokeShxText(request, strokes);
    }
    const std::wstring signs = WithSpecialSigns(shown);
    const PicturePoint p0 = picture(AcGePoint3d::kOrigin, 0, 0);
    const PicturePoint pUp = picture(AcGePoint3d::kOrigin, 0, 1);
    const double pixelsPerUnit = std::max(1e-9, std::hypot(pUp.x - p0.x, pUp.y - p0.y));
    const double pictureCell = kCellPerHeight * height * pixelsPerUnit;
    const int32_t oversampling = std::clamp(
        static_cast<int32_t>(std::ceil(kSmallestRenderedCell / std::max(pictureCell, 1e-9))),
        kLeastOversampling, kMostOversampling);
    const double cell = std::min(pictureCell * oversampling, kLargestRenderedCell);
    const zun::cad::TrueTypeFont* font = nullptr;
    double k = 0;  // bitmap pixels a drawing unit
    if (!vector) {
        const auto cellPixels = std::max<int32_t>(1, static_cast<int32_t>(std::lround(cell)));
        k = cellPixels / (kCellPerHeight * height);
        font = caches_->Font(style.face, cellPixels, 0, style.bold, style.italic);
        if (!font) return;
    }

    // Where the text starts: its position, or its alignment point less the alignment's share.
    AcGePoint3d base = text.position();
    const int32_t horizontal = text.horizontalMode(), vertical = text.verticalMode();
    const bool aligned = horizontal == AcDb::kTextAlign || horizontal == AcDb::kTextFit;
    if (!text.isDefaultAlignment() && !aligned) {
        double advance = 0;
        if (vector) {
            for (const AcGePoint3dArray& stroke : strokes)
                for (const AcGePoint3d& p : stroke) advance = std::max(advance, p.x);
        } else {
            advance = font->Extent(signs).cx / k * widthFactor;
        }
        double dx = 0, dy = 0;
        if (horizontal == AcDb::kTextCenter || horizontal == AcDb::kTextMid) dx = -advance / 2;
        if (horizontal == AcDb::kTextRight) dx = -advance;
        if (horizontal == AcDb::kTextMid || vertical == AcDb::kTextVertMid) dy = -height / 2;
        if (vertical == AcDb::kTextTop) dy = -height;
        if (vertical == AcDb::kTextBottom) dy = height / 3;
        const AcGePoint3d at = text.alignmentPoint();
        base = AcGePoint3d(at.x + dx * c - dy * s, at.y + dx * s + dy * c, at.z);
    }

    if (vector) {
        std::vector<AcGePoint3dArray> placed;
        for (const AcGePoint3dArray& stroke : strokes) {
            AcGePoint3dArray& out = placed.emplace_back();
            for (const AcGePoint3d& p : stroke)
                out.append(
                    AcGePoint3d(base.x + p.x * c - p.y * s, base.y + p.x * s + p.y * c, base.z));
        }
        Context flat = context;
        flat.dashes.clear();
        DrawStrokes(std::move(placed), flat);
        return;
    }
    const zun::cad::TextExtent extent = font->Extent(signs);
    const int32_t margin = std::max<int32_t>(2, extent.cy / 2);
    zun::cad::MonoBitmap bitmap(extent.cx + 2 * margin, extent.cy + 2 * margin);
    if (!bitmap.valid() || !font->Draw(bitmap, margin, margin, signs)) return;
    // Bitmap pixel (bx, by) has its centre at local (bx + 1/2 - margin, margin + ascent - by -
    // 1/2) / k.
    const PicturePoint origin = picture(base, 0, 0);
    const auto [ax, ay] = local(1 / k, 0);
    const auto [bx, by] = local(0, 1 / k);
    const PicturePoint a1 = picture(base, ax, ay), b1 = picture(base, bx, by);
    const PicturePoint across{a1.x - origin.x, a1.y - origin.y},
        up{b1.x - origin.x, b1.y - origin.y};
    // The picture box of a rectangle of the bitmap, in pixels from the text's start (y up).
    struct Box {
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    };
    const auto box = [&](double x0, double y0, double x1, double y1) {
        Box b;
        for (const auto& [lx, ly] :
             {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x0, y1}, std::pair{x1, y1}}) {
            const double x = origin.x + lx * across.x + ly * up.x;
            const double y = origin.y + lx * across.y + ly * up.y;
            b.minX = std::min(b.minX, x), b.maxX = std::max(b.maxX, x);
            b.minY = std::min(b.minY, y), b.maxY = std::max(b.maxY, y);
        }
        return b;
    };
    // The text reaches over its cell; the bitmap's margins hold what a glyph may lean out.
    const Box cellBox = box(0, -font->Descent(), extent.cx, font->Ascent());
    if (!Reach(cellBox.minX, cellBox.minY, cellBox.maxX, cellBox.maxY)) return;
    const Box all =
        box(-margin, -font->Descent() - margin, extent.cx + margin, font->Ascent() + margin);
    Coverage coverage(canvas_, all.minX - 1, all.minY - 1, all.maxX + 1, all.maxY + 1);
    // Each picture pixel is sampled on a grid, every point taken back into the bitmap; a grid
    // finer than the bitmap's pixels would show nothing more.
    const int32_t samples =
        std::clamp(static_cast<int32_t>(std::ceil(cell / std::max(pictureCell, 1e-9) - 1e-9)), 1,
                   kMostTextSamplesPerSide);
    const double determinant = across.x * up.y - across.y * up.x;
    if (coverage.empty() || determinant == 0) return;
    for (int32_t row = coverage.top(); row < coverage.top() + coverage.height(); ++row) {
        for (int32_t column = coverage.left(); column < coverage.left() + coverage.width();
             ++column) {
            int32_t hits = 0;
            for (int32_t a = 0; a < samples; ++a) {
                for (int32_t b = 0; b < samples; ++b) {
                    const double dx = column + (b + 0.5) / samples - origin.x;
                    const double dy = row + (a + 0.5) / samples - origin.y;
                    const double lx = (dx * up.y - dy * up.x) / determinant;
                    const double ly = (across.x * dy - across.y * dx) / determinant;
                    const double bx = lx + margin, by = margin + font->Ascent() - ly;
                    if (bx >= 0 && by >= 0 &&
                        bitmap.IsBlack(static_cast<int32_t>(bx), static_cast<int32_t>(by)))
                        ++hits;
                }
            }
            if (hits > 0)
                coverage.Raise(column, row, static_cast<float>(hits) / (samples * samples));
        }
    }
    canvas_.Paint(coverage, context.colour);
}

}  // namespace zun::zuncad
