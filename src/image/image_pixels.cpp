// The images of image definitions; see image_pixels.h.
//
// The images are kept in one table keyed by the definition's object. A transient reactor on each
// definition drops its entry when the object goes away, so an address reused by a later object
// never finds a stale image.
#include "image/image_pixels.h"

#include <map>

#include "platform/imaging/image_file.h"
#include "platform/os/paths.h"

namespace {

struct DefImage {
    std::unique_ptr<Atil::Image> image;
    bool modified = false;
    bool embedded = false;
};

// Drops a definition's image when the definition object goes away.
class DefImageReactor : public AcDbObjectReactor {
public:
    void goodbye(const AcDbObject* object) override;
};

struct PixelStore {
    std::map<const AcDbObject*, DefImage> images;
    DefImageReactor reactor;
};

PixelStore& Store() {
    static PixelStore store;
    return store;
}

void DefImageReactor::goodbye(const AcDbObject* object) {
    Store().images.erase(object);
}

DefImage& EntryOf(AcDbRasterImageDef* definition) {
    auto [it, inserted] = Store().images.try_emplace(definition);
    if (inserted) definition->addReactor(&Store().reactor);
    return it->second;
}

const DefImage* FindEntry(const AcDbRasterImageDef* definition) {
    const auto it = Store().images.find(definition);
    return it == Store().images.end() ? nullptr : &it->second;
}

Acad::ErrorStatus ReadFromFile(AcDbRasterImageDef* definition, DefImage& entry) {
    const std::wstring path = definition->activeFileName();
    if (path.empty()) return Acad::eFileNotFound;
    auto image = std::make_unique<Atil::Image>();
    const Atil::FileStatus status = Atil::ReadImageFile(zun::os::NativePath(path), *image);
    if (status == Atil::FileStatus::kNotFound) return Acad::eFileNotFound;
    if (status != Atil::FileStatus::kOk || !image->isValid()) return Acad::eNotAnImage;
    entry.image = std::move(image);
    return Acad::eOk;
}

}  // namespace

Acad::ErrorStatus OpenDefImage(AcDbRasterImageDef* definition, Atil::Image*& image) {
    image = nullptr;
    if (!definition) return Acad::eNullObjectPointer;
    DefImage& entry = EntryOf(definition);
    if (!entry.image) {
        if (entry.embedded) return Acad::eNotAnImage;
        const Acad::ErrorStatus status = ReadFromFile(definition, entry);
        if (status != Acad::eOk) return status;
    }
    image = entry.image.get();
    return Acad::eOk;
}

void CloseDefImage(AcDbRasterImageDef*) {}

Acad::ErrorStatus SetDefImage(AcDbRasterImageDef* definition, std::unique_ptr<Atil::Image> image) {
    if (!definition || !image || !image->isValid()) return Acad::eInvalidInput;
    const Atil::Size size = image->size();
    const Acad::ErrorStatus status = definition->zunSetSize(AcGeVector2d(size.width, size.height));
    if (status != Acad::eOk) return status;
    DefImage& entry = EntryOf(definition);
    entry.image = std::move(image);
    entry.embedded = true;
    return Acad::eOk;
}

void ReloadDefImage(const AcDbRasterImageDef* definition) {
    auto it = Store().images.find(definition);
    if (it == Store().images.end() || it->second.embedded) return;
    it->second.image.reset();
    it->second.modified = false;
}

bool DefImageModified(const AcDbRasterImageDef* definition) {
    const DefImage* entry = FindEntry(definition);
    return entry && entry->modified;
}

void SetDefImageModified(const AcDbRasterImageDef* definition, bool modified) {
    auto it = Store().images.find(definition);
    if (it != Store().images.end()) {
        it->second.modified = modified;
    } else if (modified) {
        // The flag of an image not read yet: read it when it is next opened.
        DefImage& entry = EntryOf(const_cast<AcDbRasterImageDef*>(definition));
        entry.modified = true;
    }
}

bool DefImageEmbedded(const AcDbRasterImageDef* definition) {
    const DefImage* entry = FindEntry(definition);
    return entry && entry->embedded;
}

int32_t DefImageOrganization(AcDbRasterImageDef* definition) {
    const DefImage* entry = FindEntry(definition);
    if (entry && entry->image) {
        switch (entry->image->dataModel().dataModelType()) {
            case Atil::DataModel::kBitonalModel:
                return 0;
            case Atil::DataModel::kRgbPaletteModel:
                return 1;
            default:
                return 2;
        }
    }
    return definition->colorDepth() <= 1 ? 0 : 2;
}
