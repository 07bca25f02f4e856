// The module loader, the dynamic linker and the service dictionary; see module_loader.h.
#include "platform/cad/module_loader.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/cad/command_stack.h"
#include "platform/cad/document_manager.h"
#include "platform/cad/editor_core.h"
#include "platform/cad/editor_deliver.h"
#include "platform/cad/editor_output.h"
#include "platform/cad/editor_reactor.h"
#include "platform/cad/editor_text.h"
#include "platform/cad/lisp_functions.h"

namespace zun::cad {

namespace {

constexpr const char* kEntryPointName = "acrxEntryPoint";
constexpr const char* kApiVersionName = "acrxGetApiVersion";
constexpr const char* kOdApiVersionName = "odrxGetAPIVersion";
constexpr const char* kCreateModuleName = "odrxCreateModuleObject";

// Checks one of the two version exports: the major version must be the host's.
bool CheckVersion(ZunApiVersionFunction function, const char* name, std::string& error) {
    int major = -1, minor = -1, build = -1, revision = -1;
    function(&major, &minor, &build, &revision);
    if (major == kHostApiMajor) return true;
    error = std::string(name) + " reports version " + std::to_string(major) + "." +
            std::to_string(minor) + ", this host offers " + std::to_string(kHostApiMajor) + "." +
            std::to_string(kHostApiMinor);
    return false;
}

}  // namespace

LoadedModule::~LoadedModule() = default;

AcRx::AppRetCode LoadedModule::Send(AcRx::AppMsgCode message) {
    if (!entryPoint_ || unloaded_) return AcRx::kRetError;
    ModuleLoader::SendingScope scope(ApplicationId());
    AcRx::AppRetCode answer = AcRx::kRetError;
    Deliver([&] { answer = entryPoint_(message, ApplicationId()); });
    return answer;
}

void RegisterHostServices() {
    acrxDynamicLinker();
    acrxServiceDictionary();
    acedEditorObject();
    acedRegCmdsStack();
    acDocManagerPtr();
}

LoadedModule* ModuleLoader::Load(const std::string& path, std::string& error) {
    RegisterHostServices();
    for (const auto& module : modules_)
        if (module->path_ == path && !module->unloaded_) return module.get();
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        error = "cannot load the module " + path + ": " + (why ? why : "unknown error");
        return nullptr;
    }
    auto entryPoint = reinterpret_cast<ZunEntryPointFunction>(dlsym(library, kEntryPointName));
    auto apiVersion = reinterpret_cast<ZunApiVersionFunction>(dlsym(library, kApiVersionName));
    auto odApiVersion = reinterpret_cast<ZunApiVersionFunction>(dlsym(library, kOdApiVersionName));
    auto createModule =
        reinterpret_cast<ZunCreateModuleFunction>(dlsym(library, kCreateModuleName));
    const char* missing = !entryPoint     ? kEntryPointName
                          : !apiVersion   ? kApiVersionName
                          : !odApiVersion ? kOdApiVersionName
                          : !createModule ? kCreateModuleName
                                          : nullptr;
    if (missing) {
        error = path + " is not a module: it does not export " + missing;
        dlclose(library);
        return nullptr;
    }
    if (!CheckVersion(apiVersion, kApiVersionName, error) ||
        !CheckVersion(odApiVersion, kOdApiVersionName, error)) {
        error = path + ": " + error;
        dlclose(library);
        return nullptr;
    }
    auto module = std::make_unique<LoadedModule>();
    module->path_ = path;
    module->widePath_ = WideFromUtf8(path);
    module->library_ = library;
    module->entryPoint_ = entryPoint;
    module->moduleObject_ = createModule();
    if (!module->moduleObject_) {
        error = path + ": the module gives no module object";
        dlclose(library);
        return nullptr;
    }
    LoadedModule* loaded = module.get();
    modules_.push_back(std::move(module));
    loaded->moduleObject_->initApp();
    loaded->Send(AcRx::kInitAppMsg);
    // A module loaded while drawings are open hears of each of them.
    for (int32_t i = 0; i < acDocManager->documentCount(); ++i) loaded->Send(AcRx::kLoadDwgMsg);
    return loaded;
}

void ModuleLoader::Broadcast(AcRx::AppMsgCode message) {
    // A module may load another while handling a message; index rather than iterate.
    for (std::size_t i = 0; i < modules_.size(); ++i)
        if (!modules_[i]->unloaded_) modules_[i]->Send(message);
}

void ModuleLoader::Unload(LoadedModule& module) {
    if (module.unloaded_) return;
    module.Send(AcRx::kUnloadAppMsg);
    module.unloaded_ = true;
    UndefineModuleFunctions(module.ApplicationId());
    if (module.moduleObject_) {
        module.moduleObject_->uninitApp();
        module.moduleObject_->deleteModule();
        module.moduleObject_ = nullptr;
    }
}

void ModuleLoader::UnloadAll() {
    for (auto it = modules_.rbegin(); it != modules_.rend(); ++it) Unload(**it);
}

LoadedModule* ModuleLoader::Find(void* applicationId) {
    for (const auto& module : modules_)
        if (module->ApplicationId() == applicationId && !module->unloaded_) return module.get();
    return nullptr;
}

ModuleLoader& Modules() {
    // Never destroyed: a module that was not unloaded keeps its objects until the process ends,
    // after the run-time's own objects.
    static ModuleLoader* loader = new ModuleLoader;
    return *loader;
}

}  // namespace zun::cad

using zun::cad::Modules;

namespace {
constexpr int kAbortStatus = 3;
}

void acrx_abort(const ACHAR* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::wstring text = zun::cad::FormatWide(format, arguments);
    va_end(arguments);
    std::fflush(stdout);
    std::fprintf(stderr, "zuncad: aborted: %s\n", zun::cad::Utf8FromWide(text).c_str());
    std::fflush(stderr);
    std::_Exit(kAbortStatus);
}

void* odrxAlloc(size_t bytes) {
    return std::malloc(bytes == 0 ? 1 : bytes);
}
void odrxFree(void* block) {
    std::free(block);
}

AcRxClass* AcRxDynamicLinker::desc() {
    static AcRxClass cls(L"AcRxDynamicLinker", AcRxObject::desc(), L"", nullptr);
    return &cls;
}

bool AcRxDynamicLinker::unlockApplication(void* applicationId) const {
    auto* module = Modules().Find(applicationId);
    if (!module) return false;
    module->locked_ = false;
    return true;
}

bool AcRxDynamicLinker::lockApplication(void* applicationId) const {
    auto* module = Modules().Find(applicationId);
    if (!module) return false;
    module->locked_ = true;
    return true;
}

bool AcRxDynamicLinker::isApplicationLocked(const ACHAR* moduleName) const {
    if (!moduleName) return false;
    for (const auto& module : Modules().Modules())
        if (module->widePath_ == moduleName) return module->locked_;
    return false;
}

bool AcRxDynamicLinker::registerAppMDIAware(void* applicationId) const {
    auto* module = Modules().Find(applicationId);
    if (!module) return false;
    module->mdiAware_ = true;
    return true;
}

bool AcRxDynamicLinker::registerAppNotMDIAware(void* applicationId) const {
    auto* module = Modules().Find(applicationId);
    if (!module) return false;
    module->mdiAware_ = false;
    return true;
}

bool AcRxDynamicLinker::loadModule(const ACHAR* fileName, bool printit, bool) {
    if (!fileName) return false;
    std::string error;
    const bool loaded = Modules().Load(zun::cad::Utf8FromWide(fileName), error) != nullptr;
    if (!loaded && printit) zun::cad::TheEditor().PrintLine(zun::cad::WideFromUtf8(error));
    return loaded;
}

const ACHAR* AcRxDynamicLinker::applicationName(void* applicationId) const {
    auto* module = Modules().Find(applicationId);
    return module ? module->widePath_.c_str() : nullptr;
}

AcRxDynamicLinker* acrxDynamicLinker() {
    static AcRxDynamicLinker* linker = [] {
        static AcRxDynamicLinker object;
        acrxSysRegistry()->atPut(L"DynamicLinker", &object);
        return &object;
    }();
    return linker;
}

namespace {

// A registered service: a plain run-time object that stands for the name.
class ServiceObject : public AcRxObject {};

}  // namespace

AcRxDictionary* acrxServiceDictionary() {
    static AcRxDictionary* services = [] {
        static AcRxDictionary dictionary;
        acrxSysRegistry()->atPut(L"ServiceDictionary", &dictionary);
        return &dictionary;
    }();
    return services;
}

AcRxObject* acrxRegisterService(const ACHAR* serviceName) {
    if (!serviceName || !*serviceName) return nullptr;
    AcRxDictionary* services = acrxServiceDictionary();
    if (AcRxObject* existing = services->at(serviceName)) return existing;
    // The remover of a service deletes the object it removes, as the protocol says.
    auto* service = new ServiceObject;
    services->atPut(serviceName, service);
    return service;
}

bool acrxServiceIsRegistered(const ACHAR* serviceName) {
    return serviceName && acrxServiceDictionary()->has(serviceName);
}
