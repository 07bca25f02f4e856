// Raster images in a drawing: the image definition (the file, its size in pixels and its
// resolution), kept in the image dictionary of the named objects dictionary; the image entity that
// places a definition in a block; and the reactor object that ties an entity to its definition.
//
// An image entity places its lower left corner at its origin, with u and v the world vectors of
// one pixel's width and height. Pixel coordinates count columns from the left and rows down from
// the top, with the centre of the top left pixel at (0, 0).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/cad/database.h"
#include "platform/cad/database_entities.h"

namespace Atil {
class Image;
}

namespace zun::cad {

// What tells one state of a file from another: another process that writes the file changes
// its time and usually its size, and a replacement gives it another inode.
struct FileIdentity {
    std::uint64_t device = 0, inode = 0;
    std::int64_t size = 0, modifiedNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The file as it is now; nothing when it does not exist.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

}  // namespace zun::cad

class AcDbRasterImageDef : public AcDbObject {
public:
    ZUN_DECLARE_MEMBERS(AcDbRasterImageDef)
    enum Units : int32_t {
        kNone = 0,
        kMillimeter = 1,
        kCentimeter = 2,
        kMeter = 3,
        kKilometer = 4,
        kInch = 5,
        kFoot = 6,
        kYard = 7,
        kMile = 8,
        kMicroinches = 9,
        kMils = 10
    };
    AcDbRasterImageDef();
    ~AcDbRasterImageDef() override;
    // The file as the drawing names it, possibly relative to the drawing's folder.
    Acad::ErrorStatus setSourceFileName(const ACHAR* path);
    const ACHAR* sourceFileName() const { return source_.c_str(); }
    // The file that is actually read: the source name when it exists, else the name taken
    // relative to the drawing's folder, else its bare file name in the drawing's folder.
    const ACHAR* activeFileName() const;
    // The places where the file is looked for, in order: the name as stored, that name in the
    // drawing's folder when it is relative, and its bare file name there.
    std::vector<std::wstring> searchedFileNames() const;
    Acad::ErrorStatus setActiveFileName(const ACHAR* path);
    // Reads the file's size and resolution through the image probe; eFileNotFound or
    // eNotAnImage when it cannot.
    Acad::ErrorStatus load();
    Acad::ErrorStatus unload(bool modifyDatabase = true);
    bool isLoaded() const { return loaded_; }
    // Size in pixels (columns, rows).
    AcGeVector2d size() const { return size_; }
    Acad::ErrorStatus zunSetSize(const AcGeVector2d& pixels);
    // The size of a pixel in millimetres (0, 0 when the image has no resolution).
    AcGeVector2d resolutionMMPerPixel() const;
    Acad::ErrorStatus setResolutionMMPerPixel(const AcGeVector2d& mmPerPixel);
    Units resolutionUnits() const { return units_; }
    Acad::ErrorStatus setResolutionUnits(Units units);
    int32_t colorDepth() const { return colorDepth_; }
    // Image entities that use this definition (their definition reactors' owners).
    int32_t entityCount(bool* pbLocked = nullptr) const;
    bool isEmbedded() const { return false; }

    // The definition's pixels. A file-based definition reads its image from the active file the
    // first time it is opened and then keeps it, so that edits live in memory until a save writes
    // them; eFileNotFound or eNotAnImage when it cannot be read. The image stays the definition's.
    Acad::ErrorStatus openImage(Atil::Image*& image);
    void closeImage() {}
    // Gives the definition an image of its own, with no file behind it; its size follows the image.
    Acad::ErrorStatus zunAdoptImage(std::unique_ptr<Atil::Image> image);
    // Forgets a kept file image, so that the next open reads the file again.
    void zunReloadImage();
    // Whether the kept image was read from `path` and that file has changed on disk since (its
    // size, time or inode differ: another process or program wrote it). False when no image was
    // read from that file.
    bool zunFileChangedSinceRead(const std::wstring& path) const;
    // The kept image now matches the active file on disk (it was just written there).
    void zunNoteFileWritten();
    // The image as it is kept now; null when none has been read or given.
    const Atil::Image* zunKeptImage() const;
    // Puts off a paint of the image until its pixels are next looked at: the paints run in the
    // order they were given, before openImage or zunKeptImage hands the image out. A definition
    // that keeps no image yet reads it first, as openImage does, and gives openImage's status
    // when that fails (the paint is then dropped); a paint that cannot be kept runs at once.
    Acad::ErrorStatus zunDeferPaint(std::function<void(Atil::Image&)> paint);
    // Sets every pixel of the image to its clear value, opening it as openImage does. The paints
    // still put off are dropped unrun: the clear would cover whatever they painted.
    Acad::ErrorStatus zunClearImage();
    bool zunOwnsImage() const { return ownImage_; }
    // Whether the kept pixels differ from the file's.
    bool imageModified() const { return imageModified_; }
    void setImageModified(bool modified) { imageModified_ = modified; }
    // 0 bitonal, 1 palette, 2 others: the kept image's model, else the file's depth.
    int32_t zunOrganization() const;

    // The image dictionary ("ACAD_IMAGE_DICT" of the named objects dictionary) of a database;
    // null when it has none.
    static AcDbObjectId imageDictionary(AcDbDatabase* database);
    static Acad::ErrorStatus createImageDictionary(AcDbDatabase* database, AcDbObjectId& id);
    // A name for the file in that dictionary: its file name without folder and extension, made
    // unique with "_1", "_2"...; "BADFILENAME" for a path without a file name.
    static std::wstring suggestName(const AcDbDictionary* dictionary, const ACHAR* path,
                                    int32_t maxLength = 49);

    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    // Runs the paints put off, in order, on the kept image.
    void RunDeferredPaints() const;
    // The file's name as a drawing written to `drawing` names it: a relative name is made
    // relative to that drawing's folder, and so is an absolute one of a file in that folder or
    // below it, so that the drawing and its images move together; another absolute one, or one
    // without a drawing, as stored.
    std::wstring SourceSeenFrom(const std::wstring& drawing) const;

    std::wstring source_;
    mutable std::wstring active_;
    AcGeVector2d size_, pixelSize_{1, 1};
    Units units_ = kNone;
    int32_t colorDepth_ = 1;
    bool loaded_ = false;
    std::unique_ptr<Atil::Image> image_;
    // Paints of the kept image put off until it is looked at (zunDeferPaint).
    mutable std::vector<std::function<void(Atil::Image&)>> deferredPaints_;
    // The file the kept image was read from, as it was then; unset for an image of its own.
    std::optional<zun::cad::FileIdentity> readFrom_;
    std::wstring readPath_;
    bool ownImage_ = false;  // the image has no file behind it
    bool imageModified_ = false;
};

class AcDbRasterImage : public AcDbEntity {
public:
    ZUN_DECLARE_MEMBERS(AcDbRasterImage)
    enum ImageDisplayOpt : int32_t { kShow = 1, kShowUnAligned = 2, kClip = 4, kTransparent = 8 };
    enum ClipBoundaryType : int32_t { kInvalid = 0, kRect = 1, kPoly = 2 };
    ~AcDbRasterImage() override;

    AcDbObjectId imageDefId() const { return definition_; }
    Acad::ErrorStatus setImageDefId(AcDbObjectId definition);
    AcDbObjectId reactorId() const { return reactor_; }
    Acad::ErrorStatus setReactorId(AcDbObjectId reactor);
    // Placement: the lower-left corner and the world vectors of the whole image's width and
    // height.
    Acad::ErrorStatus getOrientation(AcGePoint3d& origin, AcGeVector3d& u, AcGeVector3d& v) const;
    bool setOrientation(const AcGePoint3d& origin, const AcGeVector3d& u, const AcGeVector3d& v);
    // Pixels (columns, rows); taken from the definition when the entity is placed.
    AcGeVector2d imageSize(bool getCachedValue = false) const;
    Acad::ErrorStatus zunSetImageSize(const AcGeVector2d& pixels);
    // World size of the whole image (|u|, |v|).
    AcGeVector2d scale() const;
    // The corners of the clip boundary (or of the image) in world coordinates.
    Acad::ErrorStatus getVertices(AcGePoint3dArray& vertices) const;
    // Pixel coordinates (column, row counted down from the top, the centre of the top left pixel
    // at (0, 0), so that the image spans -0.5 to width - 0.5) into world coordinates.
    Acad::ErrorStatus getPixelToModelTransform(AcGeMatrix3d& transform) const;
    // A point through such a transform, and back through its inverse.
    static void pixelToModel(const AcGeMatrix3d& pixelToModel, const AcGePoint2d& pixel,
                             AcGePoint3d& model);
    static void modelToPixel(const AcGeMatrix3d& modelToPixel, const AcGePoint3d& model,
                             AcGePoint2d& pixel);
    Acad::ErrorStatus setDisplayOpt(ImageDisplayOpt option, bool value);
    bool isSetDisplayOpt(ImageDisplayOpt option) const;
    // Clip boundary in pixel coordinates (as above); none means the whole image.
    Acad::ErrorStatus setClipBoundary(ClipBoundaryType type, const AcGePoint2dArray& points);
    const AcGePoint2dArray& clipBoundary() const { return clip_; }
    ClipBoundaryType clipBoundaryType() const { return clipType_; }
    bool isClipped() const { return clipping_; }
    void setShowClipped(bool clipped);
    int8_t brightness() const { return brightness_; }
    Acad::ErrorStatus setBrightness(int8_t value);
    int8_t contrast() const { return contrast_; }
    Acad::ErrorStatus setContrast(int8_t value);
    int8_t fade() const { return fade_; }
    Acad::ErrorStatus setFade(int8_t value);

    Acad::ErrorStatus transformBy(const AcGeMatrix3d& m) override;
    Acad::ErrorStatus getGeomExtents(AcDbExtents& extents) const override;
    void zunStrokes(std::vector<AcGePoint3dArray>& strokes, double tolerance) const override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    AcDbObjectId definition_, reactor_;
    AcGePoint3d origin_;
    AcGeVector3d u_{1, 0, 0}, v_{0, 1, 0};  // one pixel
    AcGeVector2d size_{1, 1};
    int16_t display_ = kShow | kShowUnAligned | kClip;
    bool clipping_ = false;
    int8_t brightness_ = 50, contrast_ = 50, fade_ = 0;
    ClipBoundaryType clipType_ = kRect;
    AcGePoint2dArray clip_;
    int16_t clipMode_ = 0;
};

// Owned by an image entity and listed among its definition's persistent reactors: it tells the
// entity when its definition changes or goes, and the definition how many entities use it.
class AcDbRasterImageDefReactor : public AcDbObject {
public:
    ZUN_DECLARE_MEMBERS(AcDbRasterImageDefReactor)
    // The host-wide switch: while off, definitions do not notify their entities.
    static void setEnable(bool enable);
    static bool isEnabled();
    void erased(const AcDbObject* object, bool erasing = true) override;
    void modified(const AcDbObject* object) override;
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;
};

// The drawing's image settings ("ACAD_IMAGE_VARS"): frame, quality and the units of new images.
class AcDbRasterVariables : public AcDbObject {
public:
    ZUN_DECLARE_MEMBERS(AcDbRasterVariables)
    enum FrameSettings : int32_t {
        kImageFrameInvalid = -1,
        kImageFrameOff = 0,
        kImageFrameAbove = 1
    };
    enum ImageQuality : int32_t {
        kImageQualityInvalid = -1,
        kImageQualityDraft = 0,
        kImageQualityHigh = 1
    };
    // Opens (creating when missing) the variables of a database.
    static AcDbRasterVariables* openRasterVariables(AcDb::OpenMode mode,
                                                    AcDbDatabase* database = nullptr);
    FrameSettings imageFrame() const { return FrameSettings(frame_); }
    Acad::ErrorStatus setImageFrame(FrameSettings value);
    ImageQuality imageQuality() const { return ImageQuality(quality_); }
    Acad::ErrorStatus setImageQuality(ImageQuality value);
    AcDbRasterImageDef::Units userScale() const { return AcDbRasterImageDef::Units(units_); }
    Acad::ErrorStatus setUserScale(AcDbRasterImageDef::Units units);
    Acad::ErrorStatus dxfInFields(AcDbDxfFiler* filer) override;
    Acad::ErrorStatus dxfOutFields(AcDbDxfFiler* filer) const override;

private:
    int16_t frame_ = 1, quality_ = 1, units_ = 3;
};
