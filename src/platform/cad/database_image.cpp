// Image definitions, image entities, their reactor objects and the drawing's image settings.
//
// An image definition names its file as the drawing holds it; the file actually read is found by
// trying that name, then the name taken relative to the drawing's folder, then the bare file name
// in the drawing's folder (both separators are read). The image's size and resolution come from
// the file's header. A definition keeps its pixels once they are read or given, so that what the
// module edits is what a save writes and what the host shows.
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <new>

#include "platform/cad/database_internal.h"
#include "platform/cad/editor_core.h"
#include "platform/cad/editor_text.h"
#include "platform/imaging/image.h"
#include "platform/imaging/image_file.h"
#include "platform/os/paths.h"
#include "platform/os/text.h"

using zun::cad::DxfGroup;

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr const ACHAR* kImageDictionaryKey = L"ACAD_IMAGE_DICT";
constexpr const ACHAR* kImageVariablesKey = L"ACAD_IMAGE_VARS";

struct ImageState {
    bool reactorsEnabled = true;
};

ImageState& Images() {
    static ImageState state;
    return state;
}

// A file that can be read only in part is not opened: a save would replace it with what could be
// read, and a page that is only partly the file must not become a copy that looks whole. The
// user is told where the damage starts, and a script stops there with that reason.
void RefuseDamaged(const std::wstring& path, std::int32_t row, std::int32_t height) {
    zun::cad::Editor& editor = zun::cad::TheEditor();
    const std::string why = zun::cad::Utf8FromWide(path) + " is damaged: it can be read to row " +
                            std::to_string(row) + " of " + std::to_string(height);
    editor.PrintLine("The file " + why + "; it is not opened.");
    if (!editor.Interactive()) editor.CommandFailed(why);
}

std::string SlashPath(const std::wstring& path) {
    std::string out = zun::cad::WideToUtf8(path);
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Definitions

AcDbRasterImageDef::AcDbRasterImageDef() = default;
AcDbRasterImageDef::~AcDbRasterImageDef() = default;

Acad::ErrorStatus AcDbRasterImageDef::setSourceFileName(const ACHAR* path) {
    if (!path) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    source_ = path;
    active_.clear();
    return Acad::eOk;
}

std::vector<std::wstring> AcDbRasterImageDef::searchedFileNames() const {
    namespace fs = std::filesystem;
    const std::string source = SlashPath(source_);
    std::vector<std::wstring> candidates;
    if (!source.empty()) candidates.push_back(zun::os::Utf8ToWide(source));
    AcDbDatabase* db = database();
    if (db && *db->fileName()) {
        const fs::path folder = fs::path(SlashPath(db->fileName())).parent_path();
        if (!source.empty() && fs::path(source).is_relative())
            candidates.push_back(zun::os::Utf8ToWide((folder / source).string()));
        const std::string::size_type slash = source.find_last_of('/');
        const std::string bare = slash == std::string::npos ? source : source.substr(slash + 1);
        if (!bare.empty()) candidates.push_back(zun::os::Utf8ToWide((folder / bare).string()));
    }
    return candidates;
}

const ACHAR* AcDbRasterImageDef::activeFileName() const {
    if (!active_.empty()) return active_.c_str();
    std::error_code ec;
    for (const std::wstring& candidate : searchedFileNames()) {
        if (std::filesystem::is_regular_file(std::filesystem::path(SlashPath(candidate)), ec)) {
            active_ = candidate;
            return active_.c_str();
        }
    }
    active_ = source_;
    return active_.c_str();
}

Acad::ErrorStatus AcDbRasterImageDef::setActiveFileName(const ACHAR* path) {
    if (!path) return Acad::eInvalidInput;
    active_ = path;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRasterImageDef::load() {
    const std::wstring path = activeFileName();
    Atil::FileProbe probe;
    const Atil::FileStatus status = Atil::ProbeImageFile(zun::os::NativePath(path), probe);
    if (status == Atil::FileStatus::kNotFound) return Acad::eFileNotFound;
    if (status != Atil::FileStatus::kOk) return Acad::eNotAnImage;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    // The image is the file's first page; other programs show the other pages too.
    if (probe.pageCount > 1 && !loaded_)
        zun::cad::TheEditor().PrintLine(zun::cad::Utf8FromWide(path) + " holds " +
                                        std::to_string(probe.pageCount) +
                                        " pages; only the first is read.");
    size_ = AcGeVector2d(probe.size.width, probe.size.height);
    colorDepth_ = probe.bitsPerPixel;
    if (probe.resolution.xMmPerPixel > 0 && probe.resolution.yMmPerPixel > 0) {
        units_ = kInch;
        pixelSize_ = AcGeVector2d(probe.resolution.xMmPerPixel / kMillimetresPerInch,
                                  probe.resolution.yMmPerPixel / kMillimetresPerInch);
    } else {
        units_ = kNone;
        pixelSize_ = AcGeVector2d(1, 1);
    }
    loaded_ = true;
    return Acad::eOk;
}

std::optional<zun::cad::FileIdentity> zun::cad::IdentityOf(const std::filesystem::path& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return std::nullopt;
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    identity.inode = static_cast<std::uint64_t>(status.st_ino);
    identity.size = static_cast<std::int64_t>(status.st_size);
    identity.modifiedNanoseconds =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    return identity;
}

Acad::ErrorStatus AcDbRasterImageDef::openImage(Atil::Image*& image) {
    image = nullptr;
    if (!image_) {
        if (ownImage_) return Acad::eNotAnImage;
        const std::wstring path = activeFileName();
        if (path.empty()) return Acad::eFileNotFound;
        auto read = std::make_unique<Atil::Image>();
        // Taken before the read: a file that changes while it is read counts as changed.
        const auto identity = zun::cad::IdentityOf(zun::os::NativePath(path));
        std::int32_t damagedRow = 0;
        const Atil::FileStatus status =
            Atil::ReadImageFile(zun::os::NativePath(path), *read, nullptr, &damagedRow);
        if (status == Atil::FileStatus::kNotFound) return Acad::eFileNotFound;
        if (status == Atil::FileStatus::kDamaged && read->isValid())
            RefuseDamaged(path, damagedRow, read->size().height);
        if (status != Atil::FileStatus::kOk || !read->isValid()) return Acad::eNotAnImage;
        image_ = std::move(read);
        readFrom_ = identity;
        readPath_ = path;
    }
    RunDeferredPaints();
    image = image_.get();
    return Acad::eOk;
}

const Atil::Image* AcDbRasterImageDef::zunKeptImage() const {
    RunDeferredPaints();
    return image_.get();
}

Acad::ErrorStatus AcDbRasterImageDef::zunDeferPaint(std::function<void(Atil::Image&)> paint) {
    if (!image_) {
        Atil::Image* image = nullptr;
        if (const Acad::ErrorStatus status = openImage(image); status != Acad::eOk) return status;
    }
    try {
        deferredPaints_.push_back(std::move(paint));
    } catch (const std::bad_alloc&) {
        // The list is as it was and the paint untouched: it runs now, after those before it.
        RunDeferredPaints();
        paint(*image_);
    }
    return Acad::eOk;
}

void AcDbRasterImageDef::RunDeferredPaints() const {
    if (deferredPaints_.empty() || !image_) return;
    // Taken out first: a paint that looks at the image through this definition finds none left.
    auto paints = std::move(deferredPaints_);
    deferredPaints_.clear();
    for (auto& paint : paints) paint(*image_);
}

Acad::ErrorStatus AcDbRasterImageDef::zunClearImage() {
    deferredPaints_.clear();
    Atil::Image* image = nullptr;
    const Acad::ErrorStatus status = openImage(image);
    if (status != Acad::eOk) return status;
    image->clear();
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRasterImageDef::zunAdoptImage(std::unique_ptr<Atil::Image> image) {
    if (!image || !image->isValid()) return Acad::eInvalidInput;
    const Atil::Size pixels = image->size();
    const Acad::ErrorStatus status = zunSetSize(AcGeVector2d(pixels.width, pixels.height));
    if (status != Acad::eOk) return status;
    deferredPaints_.clear();  // they were for the image replaced
    image_ = std::move(image);
    ownImage_ = true;
    return Acad::eOk;
}

void AcDbRasterImageDef::zunReloadImage() {
    if (ownImage_) return;
    deferredPaints_.clear();
    image_.reset();
    readFrom_.reset();
    readPath_.clear();
    imageModified_ = false;
}

bool AcDbRasterImageDef::zunFileChangedSinceRead(const std::wstring& path) const {
    if (!image_ || ownImage_ || !readFrom_) return false;
    const std::filesystem::path target = zun::os::NativePath(path);
    const auto now = zun::cad::IdentityOf(target);
    // The same file: by its name, or by the inode it had when read.
    std::error_code ignored;
    const bool sameName =
        std::filesystem::weakly_canonical(target, ignored) ==
        std::filesystem::weakly_canonical(zun::os::NativePath(readPath_), ignored);
    const bool sameInode =
        now && now->device == readFrom_->device && now->inode == readFrom_->inode;
    // A file that is gone holds no one's edits to lose.
    if ((!sameName && !sameInode) || !now) return false;
    return !(*now == *readFrom_);
}

void AcDbRasterImageDef::zunNoteFileWritten() {
    if (!image_ || ownImage_) return;
    readPath_ = activeFileName();
    readFrom_ = zun::cad::IdentityOf(zun::os::NativePath(readPath_));
}

int32_t AcDbRasterImageDef::zunOrganization() const {
    if (!image_) return colorDepth_ <= 1 ? 0 : 2;
    switch (image_->dataModel().dataModelType()) {
        case Atil::DataModel::kBitonalModel:
            return 0;
        case Atil::DataModel::kRgbPaletteModel:
            return 1;
        default:
            return 2;
    }
}

Acad::ErrorStatus AcDbRasterImageDef::unload(bool) {
    loaded_ = false;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRasterImageDef::zunSetSize(const AcGeVector2d& pixels) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    size_ = pixels;
    return Acad::eOk;
}

// The file keeps a pixel's size in the resolution unit (inches, centimetres); no unit means
// the pixel has no physical size.
AcGeVector2d AcDbRasterImageDef::resolutionMMPerPixel() const {
    double factor = 0;
    switch (units_) {
        case kInch:
            factor = kMillimetresPerInch;
            break;
        case kCentimeter:
            factor = 10;
            break;
        case kMillimeter:
            factor = 1;
            break;
        case kMeter:
            factor = 1000;
            break;
        default:
            return {0, 0};
    }
    return {pixelSize_.x * factor, pixelSize_.y * factor};
}

Acad::ErrorStatus AcDbRasterImageDef::setResolutionMMPerPixel(const AcGeVector2d& mm) {
    if (mm.x < 0 || mm.y < 0) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    if (mm.x == 0 || mm.y == 0) {
        units_ = kNone;
        pixelSize_ = AcGeVector2d(1, 1);
        return Acad::eOk;
    }
    if (units_ != kCentimeter) units_ = kInch;
    const double factor = units_ == kCentimeter ? 10 : kMillimetresPerInch;
    pixelSize_ = AcGeVector2d(mm.x / factor, mm.y / factor);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRasterImageDef::setResolutionUnits(Units units) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    const AcGeVector2d mm = resolutionMMPerPixel();
    units_ = units;
    if (units == kInch || units == kCentimeter) {
        const double factor = units == kCentimeter ? 10 : kMillimetresPerInch;
        if (mm.x > 0) pixelSize_ = AcGeVector2d(mm.x / factor, mm.y / factor);
    }
    return Acad::eOk;
}

int32_t AcDbRasterImageDef::entityCount(bool* locked) const {
    if (locked) *locked = false;
    int32_t count = 0;
    for (const AcDbObjectId& id : getPersistentReactors()) {
        if (id.isErased() || !id.slot() || !id.slot()->object) continue;
        if (!AcDbRasterImageDefReactor::cast(id.slot()->object.get())) continue;
        const AcDbObjectId image = id.slot()->object->ownerId();
        if (!image.isNull() && !image.isErased()) ++count;
    }
    return count;
}

AcDbObjectId AcDbRasterImageDef::imageDictionary(AcDbDatabase* database) {
    if (!database) return {};
    AcDbDictionary* nod = nullptr;
    if (database->getNamedObjectsDictionary(nod, AcDb::kForRead) != Acad::eOk) return {};
    AcDbObjectId id;
    nod->getAt(kImageDictionaryKey, id);
    nod->close();
    return id;
}

Acad::ErrorStatus AcDbRasterImageDef::createImageDictionary(AcDbDatabase* database,
                                                            AcDbObjectId& id) {
    id = imageDictionary(database);
    if (!id.isNull()) return Acad::eOk;
    if (!database) return Acad::eNoDatabase;
    AcDbDictionary* nod = nullptr;
    Acad::ErrorStatus status = database->getNamedObjectsDictionary(nod, AcDb::kForWrite);
    if (status != Acad::eOk) return status;
    auto* dictionary = new AcDbDictionary;
    status = nod->setAt(kImageDictionaryKey, dictionary, id);
    if (status == Acad::eOk) {
        dictionary->close();
    } else {
        delete dictionary;
    }
    nod->close();
    // The image settings come with the dictionary, as other programs expect.
    if (status == Acad::eOk) {
        if (AcDbRasterVariables* vars =
                AcDbRasterVariables::openRasterVariables(AcDb::kForRead, database)) {
            vars->close();
        }
    }
    return status;
}

std::wstring AcDbRasterImageDef::suggestName(const AcDbDictionary* dictionary, const ACHAR* path,
                                             int32_t maxLength) {
    std::wstring name = path ? path : L"";
    const size_t slash = name.find_last_of(L"/\\");
    if (slash != std::wstring::npos) name = name.substr(slash + 1);
    const size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos && dot > 0) name = name.substr(0, dot);
    if (name.empty()) return L"BADFILENAME";
    if (maxLength > 0 && static_cast<int32_t>(name.size()) > maxLength) {
        name.resize(static_cast<size_t>(maxLength));
    }
    if (!dictionary || !dictionary->has(name.c_str())) return name;
    for (int32_t i = 1; i < 100000; ++i) {
        const std::wstring candidate = name + L"_" + std::to_wstring(i);
        if (!dictionary->has(candidate.c_str())) return candidate;
    }
    return L"BADFILENAME";
}

Acad::ErrorStatus AcDbRasterImageDef::dxfInFields(AcDbDxfFiler* filer) {
    while (const DxfGroup* g = filer->next()) {
        switch (g->code) {
            case 1:
                source_ = g->asWide();
                break;
            case 10:
                size_.x = g->asDouble();
                break;
            case 20:
                size_.y = g->asDouble();
                break;
            case 11:
                pixelSize_.x = g->asDouble();
                break;
            case 21:
                pixelSize_.y = g->asDouble();
                break;
            case 280:
                loaded_ = g->asInt() != 0;
                break;
            case 281:
                units_ = Units(g->asInt());
                break;
            default:
                break;
        }
    }
    return filer->filerStatus();
}

std::wstring AcDbRasterImageDef::SourceSeenFrom(const std::wstring& drawing) const {
    namespace fs = std::filesystem;
    if (drawing.empty() || source_.empty()) return source_;
    const bool absolute = fs::path(SlashPath(source_)).is_absolute();
    // The file as it is found now, and the folder the drawing is written in, both from here.
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    const fs::path file = fs::path(SlashPath(activeFileName()));
    if (ec || !fs::is_regular_file(file, ec)) return source_;
    const fs::path folder = (here / fs::path(SlashPath(drawing))).lexically_normal().parent_path();
    const fs::path relative = (here / file).lexically_normal().lexically_relative(folder);
    if (relative.empty()) return source_;
    if (absolute && *relative.begin() == "..") return source_;
    return zun::os::Utf8ToWide(relative.generic_string());
}

Acad::ErrorStatus AcDbRasterImageDef::dxfOutFields(AcDbDxfFiler* filer) const {
    filer->writeSubclassMarker("AcDbRasterImageDef");
    filer->writeInt32(90, 0);
    filer->writeString(1,
                       SourceSeenFrom(database() ? database()->zunState().writingTo : L"").c_str());
    filer->writePoint2d(10, AcGePoint2d(size_.x, size_.y));
    filer->writePoint2d(11, AcGePoint2d(pixelSize_.x, pixelSize_.y));
    filer->writeInt16(280, 1);
    filer->writeInt16(281, static_cast<int16_t>(units_));
    return filer->filerStatus();
}

// ---------------------------------------------------------------------------------------------
// Image entities

AcDbRasterImage::~AcDbRasterImage() = default;

Acad::ErrorStatus AcDbRasterImage::setImageDefId(AcDbObjectId definition) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    definition_ = definition;
    if (definition.slot() && definition.slot()->object) {
        if (auto* def = AcDbRasterImageDef::cast(definition.slot()->object.get())) {
            if (def->size().x > 0 && def->size().y > 0) size_ = def->size();
        }
    }
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRasterImage::setReactorId(AcDbObjectId reactor) {
    if (!assertWriteEnabled(false)) return Acad::eNotOpenForWrite;
    reactor_ = reactor;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRasterImage::getOrientation(AcGePoint3d& origin, AcGeVector3d& u,
                                                  AcGeVector3d& v) const {
    origin = origin_;
    u = u_ * size_.x;
    v = v_ * size_.y;
    return Acad::eOk;
}

bool AcDbRasterImage::setOrientation(const AcGePoint3d& origin, const AcGeVector3d& u,
                                     const AcGeVector3d& v) {
    if (u.isZeroLength() || v.isZeroLength() || u.crossProduct(v).isZeroLength()) return false;
    if (!assertWriteEnabled()) return false;
    origin_ = origin;
    u_ = u / (size_.x > 0 ? size_.x : 1);
    v_ = v / (size_.y > 0 ? size_.y : 1);
    return true;
}

AcGeVector2d AcDbRasterImage::imageSize(bool) const {
    return size_;
}

Acad::ErrorStatus AcDbRasterImage::zunSetImageSize(const AcGeVector2d& pixels) {
    if (pixels.x <= 0 || pixels.y <= 0) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    // The placement keeps its world size.
    u_ = u_ * (size_.x / pixels.x);
    v_ = v_ * (size_.y / pixels.y);
    size_ = pixels;
    return Acad::eOk;
}

AcGeVector2d AcDbRasterImage::scale() const {
    return {(u_ * size_.x).length(), (v_ * size_.y).length()};
}

// Pixel (c, r) has its centre at topLeft + (c + 0.5) u - (r + 0.5) v, topLeft being the image's
// upper left corner origin + height v.
Acad::ErrorStatus AcDbRasterImage::getPixelToModelTransform(AcGeMatrix3d& m) const {
    const AcGeVector3d down = v_ * -1.0;
    const AcGePoint3d firstCentre = origin_ + v_ * size_.y + u_ * 0.5 + down * 0.5;
    m.setCoordSystem(firstCentre, u_, down, u_.crossProduct(v_).normal());
    return Acad::eOk;
}

void AcDbRasterImage::pixelToModel(const AcGeMatrix3d& pixelToModel, const AcGePoint2d& pixel,
                                   AcGePoint3d& model) {
    model = AcGePoint3d(pixel.x, pixel.y, 0).transformBy(pixelToModel);
}

void AcDbRasterImage::modelToPixel(const AcGeMatrix3d& modelToPixel, const AcGePoint3d& model,
                                   AcGePoint2d& pixel) {
    pixel = AcGePoint3d(model).transformBy(modelToPixel).convert2d();
}

Acad::ErrorStatus AcDbRasterImage::getVertices(AcGePoint3dArray& vertices) const {
    vertices.removeAll();
    if (clipping_ && clip_.length() >= 2) {
        AcGeMatrix3d m;
        getPixelToModelTransform(m);
        if (clipType_ == kRect && clip_.length() == 2) {
            const AcGePoint2d& a = clip_[0];
            const AcGePoint2d& b = clip_[1];
            const AcGePoint2d corners[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
            for (const AcGePoint2d& c : corners)
                vertices.append(AcGePoint3d(c.x, c.y, 0).transformBy(m));
        } else {
            for (const AcGePoint2d& c : clip_)
                vertices.append(AcGePoint3d(c.x, c.y, 0).transformBy(m));
        }
        vertices.append(vertices[0]);
        return Acad::eOk;
    }
    const AcGeVector3d u = u_ * size_.x, v = v_ * size_.y;
    vertices.append(origin_);
    vertices.append(origin_ + u);
    vertices.append(origin_ + u + v);
    vertices.append(origin_ + v);
    vertices.append(origin_);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRasterImage::setDisplayOpt(ImageDisplayOpt option, bool value) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    display_ = static_cast<int16_t>(value ? display_ | option : display_ & ~option);
    return Acad::eOk;
}

bool AcDbRasterImage::isSetDisplayOpt(ImageDisplayOpt option) const {
    return (display_ & option) != 0;
}

Acad::ErrorStatus AcDbRasterImage::setClipBoundary(ClipBoundaryType type,
                                                   const AcGePoint2dArray& points) {
    if (type == kRect && points.length() != 2) return Acad::eInvalidInput;
    if (type == kPoly && points.length() < 3) return Acad::eInvalidInput;
    if (type == kInvalid) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    clipType_ = type;
    clip_ = points;
    clipping_ = true;
    display_ = static_cast<int16_t>(display_ | kClip);
    return Acad::eOk;
}

void AcDbRasterImage::setShowClipped(bool clipped) {
    if (assertWriteEnabled()) clipping_ = clipped;
}

Acad::ErrorStatus AcDbRasterImage::setBrightness(int8_t value) {
    if (value < 0 || value > 100) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    brightness_ = value;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbRasterImage::setContrast(int8_t value) {
    if (value < 0 || value > 100) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    contrast_ = value;
    return Acad::eOk;
}
Acad::ErrorStatus AcDbRasterImage::setFade(int8_t value) {
    if (value < 0 || value > 100) return Acad::eInvalidInput;
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    fade_ = value;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRasterImage::transformBy(const AcGeMatrix3d& m) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    origin_.transformBy(m);
    u_.transformBy(m);
    v_.transformBy(m);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRasterImage::getGeomExtents(AcDbExtents& extents) const {
    AcGePoint3dArray corners;
    getVertices(corners);
    extents = AcDbExtents();
    for (const AcGePoint3d& p : corners) extents.addPoint(p);
    return Acad::eOk;
}

void AcDbRasterImage::zunStrokes(std::vector<AcGePoint3dArray>& strokes, double) const {
    AcGePoint3dArray corners;
    getVertices(corners);
    strokes.push_back(corners);
}

Acad::ErrorStatus AcDbRasterImage::dxfInFields(AcDbDxfFiler* filer) {
    AcDbEntity::dxfInFields(filer);
    zun::cad::DatabaseState* state = database() ? &database()->zunState() : nullptr;
    clip_.removeAll();
    while (const DxfGroup* g = filer->next()) {
        switch (g->code) {
            case 10:
                origin_.x = g->asDouble();
                break;
            case 20:
                origin_.y = g->asDouble();
                break;
            case 30:
                origin_.z = g->asDouble();
                break;
            case 11:
                u_.x = g->asDouble();
                break;
            case 21:
                u_.y = g->asDouble();
                break;
            case 31:
                u_.z = g->asDouble();
                break;
            case 12:
                v_.x = g->asDouble();
                break;
            case 22:
                v_.y = g->asDouble();
                break;
            case 32:
                v_.z = g->asDouble();
                break;
            case 13:
                size_.x = g->asDouble();
                break;
            case 23:
                size_.y = g->asDouble();
                break;
            case 340:
                if (state) definition_ = state->IdOf(g->asHandle());
                break;
            case 360:
                if (state) reactor_ = state->IdOf(g->asHandle());
                break;
            case 70:
                display_ = static_cast<int16_t>(g->asInt());
                break;
            case 280:
                clipping_ = g->asInt() != 0;
                break;
            case 281:
                brightness_ = static_cast<int8_t>(g->asInt());
                break;
            case 282:
                contrast_ = static_cast<int8_t>(g->asInt());
                break;
            case 283:
                fade_ = static_cast<int8_t>(g->asInt());
                break;
            case 71:
                clipType_ = ClipBoundaryType(g->asInt());
                break;
            case 14:
                clip_.append(AcGePoint2d(g->asDouble(), 0));
                break;
            case 24:
                if (!clip_.isEmpty()) clip_.last().y = g->asDouble();
                break;
            case 290:
                clipMode_ = static_cast<int16_t>(g->asInt());
                break;
            default:
                break;
        }
    }
    // A polygon is closed by repeating its first point in the file.
    if (clipType_ == kPoly && clip_.length() > 3 && clip_[0].isEqualTo(clip_.last()))
        clip_.removeLast();
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbRasterImage::dxfOutFields(AcDbDxfFiler* filer) const {
    AcDbEntity::dxfOutFields(filer);
    filer->writeSubclassMarker("AcDbRasterImage");
    filer->writeInt32(90, 0);
    filer->writePoint3d(10, origin_);
    filer->writeVector3d(11, u_);
    filer->writeVector3d(12, v_);
    filer->writePoint2d(13, AcGePoint2d(size_.x, size_.y));
    filer->writeObjectId(340, definition_);
    filer->writeInt16(70, display_);
    filer->writeInt16(280, clipping_ ? 1 : 0);
    filer->writeInt16(281, brightness_);
    filer->writeInt16(282, contrast_);
    filer->writeInt16(283, fade_);
    filer->writeObjectId(360, reactor_);
    AcGePoint2dArray boundary = clip_;
    ClipBoundaryType type = clipType_;
    if (boundary.length() < 2) {
        // Without a clip of its own the boundary is the whole image.
        type = kRect;
        boundary = {AcGePoint2d(-0.5, -0.5), AcGePoint2d(size_.x - 0.5, size_.y - 0.5)};
    }
    if (type == kPoly) boundary.append(boundary[0]);
    filer->writeInt16(71, static_cast<int16_t>(type));
    filer->writeInt32(91, boundary.length());
    for (const AcGePoint2d& p : boundary) filer->writePoint2d(14, p);
    if (filer->dwgVersion() >= AcDb::kDHL_1024) filer->writeInt16(290, clipMode_);
    return filer->filerStatus();
}

// ---------------------------------------------------------------------------------------------
// Definition reactors

void AcDbRasterImageDefReactor::setEnable(bool enable) {
    Images().reactorsEnabled = enable;
}
bool AcDbRasterImageDefReactor::isEnabled() {
    return Images().reactorsEnabled;
}

// The definition changed: its image entity hears of it as a change of its graphics.
void AcDbRasterImageDefReactor::modified(const AcDbObject* object) {
    if (!isEnabled() || !AcDbRasterImageDef::cast(object)) return;
    AcDbRasterImage* image = nullptr;
    if (acdbOpenObject(image, ownerId(), AcDb::kForWrite) != Acad::eOk) return;
    image->setImageDefId(object->objectId());
    image->close();
}

void AcDbRasterImageDefReactor::erased(const AcDbObject* object, bool erasing) {
    if (!isEnabled() || !erasing || !AcDbRasterImageDef::cast(object)) return;
    AcDbRasterImage* image = nullptr;
    if (acdbOpenObject(image, ownerId(), AcDb::kForWrite) != Acad::eOk) return;
    image->assertWriteEnabled();
    image->close();
}

Acad::ErrorStatus AcDbRasterImageDefReactor::dxfInFields(AcDbDxfFiler* filer) {
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbRasterImageDefReactor::dxfOutFields(AcDbDxfFiler* filer) const {
    filer->writeSubclassMarker("AcDbRasterImageDefReactor");
    filer->writeInt32(90, 2);
    filer->writeObjectId(330, ownerId());
    return filer->filerStatus();
}

// ---------------------------------------------------------------------------------------------
// Image settings

AcDbRasterVariables* AcDbRasterVariables::openRasterVariables(AcDb::OpenMode mode,
                                                              AcDbDatabase* database) {
    if (!database) database = acdbHostApplicationServices()->workingDatabase();
    if (!database) return nullptr;
    AcDbDictionary* nod = nullptr;
    if (database->getNamedObjectsDictionary(nod, AcDb::kForWrite) != Acad::eOk) return nullptr;
    AcDbObjectId id;
    if (nod->getAt(kImageVariablesKey, id) != Acad::eOk) {
        auto* vars = new AcDbRasterVariables;
        if (nod->setAt(kImageVariablesKey, vars, id) != Acad::eOk) {
            delete vars;
            nod->close();
            return nullptr;
        }
        vars->close();
    }
    nod->close();
    AcDbRasterVariables* vars = nullptr;
    if (acdbOpenObject(vars, id, mode) != Acad::eOk) return nullptr;
    return vars;
}

Acad::ErrorStatus AcDbRasterVariables::setImageFrame(FrameSettings value) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    frame_ = static_cast<int16_t>(value);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbRasterVariables::setImageQuality(ImageQuality value) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    quality_ = static_cast<int16_t>(value);
    return Acad::eOk;
}
Acad::ErrorStatus AcDbRasterVariables::setUserScale(AcDbRasterImageDef::Units units) {
    if (!assertWriteEnabled()) return Acad::eNotOpenForWrite;
    units_ = static_cast<int16_t>(units);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbRasterVariables::dxfInFields(AcDbDxfFiler* filer) {
    while (const DxfGroup* g = filer->next()) {
        if (g->code == 70) frame_ = static_cast<int16_t>(g->asInt());
        if (g->code == 71) quality_ = static_cast<int16_t>(g->asInt());
        if (g->code == 72) units_ = static_cast<int16_t>(g->asInt());
    }
    return filer->filerStatus();
}

Acad::ErrorStatus AcDbRasterVariables::dxfOutFields(AcDbDxfFiler* filer) const {
    filer->writeSubclassMarker("AcDbRasterVariables");
    filer->writeInt32(90, 0);
    filer->writeInt16(70, frame_);
    filer->writeInt16(71, quality_);
    filer->writeInt16(72, units_);
    return filer->filerStatus();
}
