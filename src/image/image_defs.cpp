// Image definitions, the module's dictionary and the image reactor; see image_defs.h.
#include "image/image_defs.h"

#include <cwctype>
#include <filesystem>
#include <new>

#include "image/image_entities.h"
#include "image/image_state.h"
#include "platform/cad/database_dictionary.h"
#include "platform/cad/editor.h"
#include "platform/imaging/image.h"
#include "shell/command_line_output.h"
#include "shell/database_helpers.h"
#include "shell/error_report.h"
#include "shell/prompt_table.h"
#include "support/qova_prompts.h"

namespace {

// Characters of a file name that a formed dictionary name keeps.
constexpr size_t kFormedNameLength = 18;
// Suffixes "_1" to "_98" are tried after the base name.
constexpr int32_t kLastNameSuffix = 98;
// Room for the working folder and a relative path.
constexpr size_t kFolderRoom = 520;

struct ReactorState {
    GcImageReactor* reactor = nullptr;
};

ReactorState& Reactors() {
    static ReactorState state;
    return state;
}

// The named-objects dictionary of the working database, open for write; null when none.
AcDbDictionary* OpenNamedObjects(AcDb::OpenMode mode) {
    AcDbDatabase* database = GetWorkingDatabase();
    if (!database) return nullptr;
    AcDbDictionary* named = nullptr;
    if (database->getNamedObjectsDictionary(named, mode) != Acad::eOk) return nullptr;
    return named;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The module's dictionary

int32_t GcDefDictionary::Add(AcDbObject* object, AcDbObjectId* id) {
    AcDbDictionary* named = OpenNamedObjects(AcDb::kForWrite);
    if (!named) return 0;
    AcDbDictionary* dictionary = nullptr;
    AcDbObject* found = nullptr;
    if (named->getAt(kPickDictionaryName, found, AcDb::kForWrite) == Acad::eOk) {
        dictionary = AcDbDictionary::cast(found);
        if (!dictionary) {
            found->close();
            named->close();
            return 0;
        }
    } else {
        dictionary = new AcDbDictionary();
        AcDbObjectId dictionaryId;
        if (named->setAt(kPickDictionaryName, dictionary, dictionaryId) != Acad::eOk) {
            delete dictionary;
            named->close();
            return 0;
        }
    }
    named->close();
    if (dictionary->has(kPickDictionaryKey)) {
        dictionary->close();
        return 0;
    }
    AcDbObjectId newId;
    const Acad::ErrorStatus status = dictionary->setAt(kPickDictionaryKey, object, newId);
    dictionary->close();
    if (status != Acad::eOk) return 0;
    object->close();
    *id = newId;
    return 1;
}

int32_t GcDefDictionary::Remove(AcDbObjectId id) {
    AcDbDictionary* named = OpenNamedObjects(AcDb::kForWrite);
    if (!named) return 0;
    AcDbObject* found = nullptr;
    const Acad::ErrorStatus open = named->getAt(kPickDictionaryName, found, AcDb::kForWrite);
    named->close();
    if (open != Acad::eOk) return 0;
    AcDbDictionary* dictionary = AcDbDictionary::cast(found);
    const bool removed = dictionary && dictionary->remove(id) == Acad::eOk;
    found->close();
    return removed ? 1 : 0;
}

int32_t GcDefDictionary::EraseKey() {
    if (!GetWorkingDatabase()) return 1;
    AcDbDictionary* named = OpenNamedObjects(AcDb::kForWrite);
    if (!named) return 1;
    AcDbObject* found = nullptr;
    const Acad::ErrorStatus open = named->getAt(kPickDictionaryName, found, AcDb::kForWrite);
    named->close();
    if (open != Acad::eOk) return 1;
    AcDbDictionary* dictionary = AcDbDictionary::cast(found);
    if (!dictionary) {
        found->close();
        return 1;
    }
    AcDbObjectId id;
    if (dictionary->getAt(kPickDictionaryKey, id) != Acad::eOk || id.isNull()) {
        dictionary->close();
        return 1;
    }
    const Acad::ErrorStatus removed = dictionary->remove(kPickDictionaryKey);
    dictionary->close();
    if (removed != Acad::eOk) {
        PrintAcadError(removed, L"EraseKey");
        return 0;
    }
    return IsmEraseObject(id);
}

// ---------------------------------------------------------------------------------------------
// The image reactor

GcImageReactor::~GcImageReactor() {
    Detach();
}

void GcImageReactor::cancelled(const AcDbObject*) {
    pending_ = kImageEventNone;
}

void GcImageReactor::erased(const AcDbObject* object, bool erasing) {
    if (object) pending_ = erasing ? kImageEventErased : kImageEventUnerased;
}

void GcImageReactor::goodbye(const AcDbObject*) {
    IsmOnImageGoodbye();
}

void GcImageReactor::modifiedGraphics(const AcDbEntity* entity) {
    if (entity) pending_ = kImageEventModified;
}

// The handlers may delete this reactor (a reset of the edit state does): the event is taken and
// cleared first, and nothing of the reactor is touched after the handler.
void GcImageReactor::objectClosed(const AcDbObjectId) {
    const int32_t event = pending_;
    pending_ = kImageEventNone;
    if (event == kImageEventModified) {
        IsmOnImageModified();
    } else if (event == kImageEventErased) {
        IsmOnImageErased();
    }
}

int32_t GcImageReactor::Attach(AcDbObjectId entity) {
    if (entity.isNull()) return 0;
    watched_ = entity;
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, entity, AcDb::kForRead, true) != Acad::eOk) return 0;
    object->addReactor(this);
    object->close();
    return 1;
}

void GcImageReactor::Detach() {
    if (watched_.isNull()) return;
    AcDbObject* object = nullptr;
    if (acdbOpenObject(object, watched_, AcDb::kForRead, true) != Acad::eOk) return;
    object->removeReactor(this);
    object->close();
    watched_ = AcDbObjectId();
}

int32_t AttachImageReactor(AcDbObjectId entity) {
    ReactorState& state = Reactors();
    if (state.reactor) {
        state.reactor->Detach();
    } else {
        state.reactor = new (std::nothrow) GcImageReactor();
        if (!state.reactor) return 0;
    }
    state.reactor->Attach(entity);
    return 1;
}

int32_t DeleteImageReactor() {
    ReactorState& state = Reactors();
    if (state.reactor) {
        GcImageReactor* reactor = state.reactor;
        state.reactor = nullptr;
        reactor->Detach();
        delete reactor;
    }
    return 1;
}

int32_t ResetImageReactor() {
    Reactors().reactor = nullptr;
    return 1;
}

GcImageReactor* ImageReactor() {
    return Reactors().reactor;
}

// ---------------------------------------------------------------------------------------------
// Definitions

int32_t MakeImageNameFromPath(std::wstring& name, const wchar_t* path) {
    if (!path) return 0;
    std::wstring file = path;
    size_t slash = file.rfind(L'\\');
    if (slash == std::wstring::npos) slash = file.rfind(L'/');
    if (slash != std::wstring::npos) file = file.substr(slash + 1);
    if (file.empty()) return 0;
    file = file.substr(0, kFormedNameLength);
    const size_t dot = file.rfind(L'.');
    if (dot != std::wstring::npos) file.resize(dot);
    if (file.empty()) return 0;
    for (wchar_t& c : file) {
        const bool asciiAlnum =
            (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
        if (!asciiAlnum) c = L'_';
    }
    name = file;
    return 1;
}

int32_t CreateImageDefFromFile(AcDbObjectId* definitionId, std::wstring& name, const wchar_t* path,
                               double* width, double* height, int32_t* units,
                               double resolution[2]) {
    *width = *height = 0;
    auto* definition = new (std::nothrow) AcDbRasterImageDef();
    if (!definition) return kDefStatusNoMemory;
    const std::wstring given = path ? path : L"";
    Acad::ErrorStatus status = definition->setSourceFileName(given.c_str());
    if (status != Acad::eOk && given.find_first_of(L"/\\") == std::wstring::npos) {
        std::error_code error;
        const std::wstring folder = std::filesystem::current_path(error).wstring();
        if (!error && folder.size() + given.size() + 1 < kFolderRoom)
            status = definition->setSourceFileName((folder + L"\\" + given).c_str());
    }
    if (status != Acad::eOk) {
        MessageLine(GetPrompt(prompt::kImageNotLoaded));
        delete definition;
        return status;
    }
    int32_t loadStatus = kDefStatusNotLoaded;
    try {
        const std::wstring found = definition->activeFileName();
        if (!found.empty()) {
            definition->setActiveFileName(found.c_str());
            loadStatus = definition->load();
        }
    } catch (...) {
        loadStatus = kDefStatusNotLoaded;
    }
    if (loadStatus != 0) {
        MessageLine(GetPrompt(prompt::kImageNotLoaded));
        delete definition;
        return loadStatus;
    }
    AcDbDatabase* database = GetWorkingDatabase();
    AcDbObjectId dictionaryId = AcDbRasterImageDef::imageDictionary(database);
    if (dictionaryId.isNull() &&
        (status = AcDbRasterImageDef::createImageDictionary(database, dictionaryId)) != Acad::eOk) {
        delete definition;
        return status;
    }
    AcDbDictionary* dictionary = nullptr;
    if ((status = acdbOpenObject(dictionary, dictionaryId, AcDb::kForWrite)) != Acad::eOk) {
        delete definition;
        return status;
    }
    const std::wstring suggested = AcDbRasterImageDef::suggestName(dictionary, given.c_str());
    if (!suggested.empty() && suggested != L"BADFILENAME") {
        name = suggested;
    } else {
        MakeImageNameFromPath(name, given.c_str());
    }
    const std::wstring base = name;
    for (int32_t suffix = 1; dictionary->has(name.c_str()); ++suffix) {
        if (suffix > kLastNameSuffix) {
            dictionary->close();
            delete definition;
            return kDefStatusNoName;
        }
        name = base + L"_" + std::to_wstring(suffix);
    }
    AcDbObjectId newId;
    status = dictionary->setAt(name.c_str(), definition, newId);
    dictionary->close();
    if (status != Acad::eOk) {
        delete definition;
        return status;
    }
    *definitionId = newId;
    const AcGeVector2d size = definition->size();
    *width = size.x;
    *height = size.y;
    *units = definition->resolutionUnits();
    const AcGeVector2d pixel = definition->resolutionMMPerPixel();
    resolution[0] = pixel.x;
    resolution[1] = pixel.y;
    definition->close();
    return 0;
}

int32_t CreateImageDefReactor(AcDbObjectId* reactorId, AcDbObjectId definitionId,
                              AcDbObjectId entityId) {
    DefReactorsOff off;
    AcDbRasterImage* entity = nullptr;
    Acad::ErrorStatus status = acdbOpenObject(entity, entityId, AcDb::kForWrite);
    if (status != Acad::eOk) return status;
    auto* reactor = new (std::nothrow) AcDbRasterImageDefReactor();
    if (!reactor) {
        entity->close();
        return kDefStatusNoMemory;
    }
    AcDbDatabase* database = GetWorkingDatabase();
    reactor->setOwnerId(entityId);
    status = database ? database->addAcDbObject(*reactorId, reactor) : Acad::eNoDatabase;
    if (status != Acad::eOk) {
        delete reactor;
        entity->close();
        return status;
    }
    entity->setReactorId(*reactorId);
    AcDbRasterImageDef* definition = nullptr;
    status = acdbOpenObject(definition, definitionId, AcDb::kForWrite);
    if (status == Acad::eOk) {
        definition->addPersistentReactor(*reactorId);
        definition->close();
    }
    reactor->close();
    entity->close();
    return status;
}

int32_t RemoveDefReactor(AcDbObjectId definitionId, AcDbObjectId reactorId) {
    AcDbRasterImageDef* definition = nullptr;
    const Acad::ErrorStatus status = acdbOpenObject(definition, definitionId, AcDb::kForWrite);
    if (status != Acad::eOk) {
        acutPrintf(L" Cannot open image def: %s\n", acadErrorStatusText(status));
        return 0;
    }
    if (definition->hasPersistentReactor(reactorId)) {
        const Acad::ErrorStatus removed = definition->removePersistentReactor(reactorId);
        if (removed != Acad::eOk)
            acutPrintf(L"\n Cannot remove def reactor: %s\n", acadErrorStatusText(removed));
    }
    definition->close();
    return 1;
}

int32_t GetImageDefSaveFlag(const AcDbRasterImageDef*) {
    return 0;
}

// ---- resizing a definition's pixels

namespace {

// The entities that show a definition keep their size per pixel when it is resized: each takes
// the new pixel count, which the host reports as a change of its graphics.
void ResizeEntitiesOfDef(const AcDbRasterImageDef& definition, const AcGeVector2d& size) {
    for (const AcDbObjectId& reactorId : definition.getPersistentReactors()) {
        AcDbObjectId owner;
        {
            AcDbObjectPointer<AcDbRasterImageDefReactor> reactor(reactorId, AcDb::kForRead);
            if (!reactor) continue;
            owner = reactor->ownerId();
        }
        AcDbObjectPointer<AcDbRasterImage> entity(owner, AcDb::kForWrite);
        if (entity) entity->zunSetImageSize(size);
    }
}

// Replaces the image by a white bitonal image of the new size: 1, or 0 with the image as it was.
int32_t ResizeBitonalImage(double height, double width, Atil::Image& image) {
    const int32_t columns = static_cast<int32_t>(width);
    const int32_t rows = static_cast<int32_t>(height);
    try {
        Atil::ImagePixel clear;
        clear.setToZero();
        Atil::Image resized(Atil::Size{columns, rows}, Atil::BitonalModel(), clear);
        if (!resized.isValid()) {
            acutPrintf(L"%s\n", GetPrompt(prompt::kResizeInvalidImage));
            ReportError(kErrorImageLost);
            return 0;
        }
        resized.clear();
        image = resized;
    } catch (const Atil::Exception&) {
        acutPrintf(L"%s\n", GetPrompt(prompt::kResizeException));
        return 0;
    } catch (const std::bad_alloc&) {
        acutPrintf(L"%s\n", GetPrompt(prompt::kResizeNoMemory));
        ReportError(kErrorAllocation);
        return 0;
    }
    return 1;
}

}  // namespace

int32_t ResizeImageDefPixels(double height, double width, AcDbObjectId id) {
    AcDbObjectPointer<AcDbRasterImageDef> definition(id, AcDb::kForWrite);
    if (!definition) return 0;
    const AcGeVector2d pixel = definition->resolutionMMPerPixel();
    Atil::Image* image = nullptr;
    if (definition->openImage(image) != Acad::eOk || !image) return 0;
    int32_t result = 1;
    const Atil::Size size = image->size();
    if (size.width != static_cast<int32_t>(width) || size.height != static_cast<int32_t>(height)) {
        result = ResizeBitonalImage(height, width, *image);
    } else {
        image->clear();
    }
    definition->closeImage();
    const AcGeVector2d newSize(image->size().width, image->size().height);
    definition->zunSetSize(newSize);
    ResizeEntitiesOfDef(*definition.object(), newSize);
    if (definition->resolutionMMPerPixel().x != pixel.x) definition->setResolutionMMPerPixel(pixel);
    definition->setImageModified(true);
    return result;
}
