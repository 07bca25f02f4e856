// The module's exports. The host side is built in floors: the shell at the bottom, knowing no
// feature, and each feature folder above it. This file stands above them all: before the first
// message reaches the shell it binds every feature, in a fixed order, so that the command table
// holds all 94 rows and the shell's hooks reach the features' code. Everything the module runs
// is reached from here, so the module needs nothing linked in whole beyond this file.
#include "module/exports.h"

#include "colour/colour_bindings.h"
#include "files/files_bindings.h"
#include "image/image_bindings.h"
#include "rasterize/rasterize_bindings.h"
#include "recognition/recognition_bindings.h"
#include "shell/module_entry.h"
#include "vectorize/vectorize_bindings.h"

namespace {

constexpr int32_t kApiBuild = 0;
constexpr int32_t kApiRevision = 0;

// The module object of the module protocol: hands the module's file name to the host's loader on
// initialisation and to its unloader on uninitialisation; the loader here keeps the file name
// itself, so there is nothing more to do.
class ZunModule : public OdRxModule {
public:
    void initApp() override {}
    void uninitApp() override {}
    void deleteModule() override {
        this->~ZunModule();
        odrxFree(this);
    }
};

}  // namespace

void BindModuleFeatures() {
    static bool bound = false;
    if (bound) return;
    bound = true;
    BindImageFeature();
    BindColourFeature();
    BindFilesFeature();
    BindRasterizeFeature();
    BindVectorizeFeature();
    BindRecognitionFeature();
}

extern "C" {

AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message, void* applicationId) {
    BindModuleFeatures();
    return HandleModuleMessage(message, applicationId);
}

int acrxGetApiVersion(int* major, int* minor, int* build, int* revision) {
    if (major) *major = kHostApiMajor;
    if (minor) *minor = kHostApiMinor;
    if (build) *build = kApiBuild;
    if (revision) *revision = kApiRevision;
    return 0;
}

int odrxGetAPIVersion(int* major, int* minor, int* build, int* revision) {
    return acrxGetApiVersion(major, minor, build, revision);
}

OdRxModule* odrxCreateModuleObject() {
    void* memory = odrxAlloc(sizeof(ZunModule));
    return memory ? new (memory) ZunModule : nullptr;
}

}  // extern "C"
