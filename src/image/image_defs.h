// Image definitions and their reactors: file-based definitions named in the host's image
// dictionary, the definition reactors that tie the module's entities to their definitions, the
// module's dictionary "GcImageDef_DICT" that holds the pick definition, and the one entity
// reactor that watches the current image and hands its events on.
#pragma once

#include <cstdint>
#include <string>

#include "platform/cad/database_image.h"

inline constexpr const wchar_t* kPickDictionaryName = L"GcImageDef_DICT";
inline constexpr const wchar_t* kPickDictionaryKey = L"GcImage_KEY";

class GcDefDictionary {
public:
    virtual ~GcDefDictionary() = default;
    // Stores the object under the key: 1, or 0 (the object stays the caller's).
    int32_t Add(AcDbObject* object, AcDbObjectId* id);
    int32_t Remove(AcDbObjectId id);
    // Removes the key and erases what it named; 1 also when there is nothing to remove.
    int32_t EraseKey();
};

// Pending events of the image reactor.
inline constexpr int32_t kImageEventNone = 0;
inline constexpr int32_t kImageEventModified = 1;
inline constexpr int32_t kImageEventErased = 2;
inline constexpr int32_t kImageEventUnerased = 3;

class GcImageReactor : public AcDbEntityReactor {
public:
    ~GcImageReactor() override;
    void cancelled(const AcDbObject* object) override;
    void erased(const AcDbObject* object, bool erasing = true) override;
    void goodbye(const AcDbObject* object) override;
    void objectClosed(const AcDbObjectId id) override;
    void modifiedGraphics(const AcDbEntity* entity) override;

    int32_t Attach(AcDbObjectId entity);
    void Detach();
    AcDbObjectId Watched() const { return watched_; }

private:
    AcDbObjectId watched_;
    int32_t pending_ = kImageEventNone;
};

int32_t AttachImageReactor(AcDbObjectId entity);
int32_t DeleteImageReactor();
int32_t ResetImageReactor();
GcImageReactor* ImageReactor();

// Status codes of CreateImageDefFromFile besides the host's.
inline constexpr int32_t kDefStatusNoMemory = 15;
inline constexpr int32_t kDefStatusNotLoaded = 3;
inline constexpr int32_t kDefStatusNoName = 14;

int32_t CreateImageDefFromFile(AcDbObjectId* definition, std::wstring& name, const wchar_t* path,
                               double* width, double* height, int32_t* units, double resolution[2]);
int32_t MakeImageNameFromPath(std::wstring& name, const wchar_t* path);
int32_t CreateImageDefReactor(AcDbObjectId* reactor, AcDbObjectId definition, AcDbObjectId entity);
int32_t RemoveDefReactor(AcDbObjectId definition, AcDbObjectId reactor);
int32_t GetImageDefSaveFlag(const AcDbRasterImageDef* definition);

// Turns the host's definition-reactor switch off for its life.
class DefReactorsOff {
public:
    DefReactorsOff() { AcDbRasterImageDefReactor::setEnable(false); }
    ~DefReactorsOff() { AcDbRasterImageDefReactor::setEnable(true); }
    DefReactorsOff(const DefReactorsOff&) = delete;
    DefReactorsOff& operator=(const DefReactorsOff&) = delete;
};

// Gives the definition's image the new size in pixels, white (the same size is only cleared),
// and the entities that show it the new pixel count; the resolution stays and the image is
// marked modified. 1, or 0 when the definition or its image does not open or the new image
// cannot be made.
int32_t ResizeImageDefPixels(double height, double width, AcDbObjectId definition);
