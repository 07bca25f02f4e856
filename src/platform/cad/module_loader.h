// Loading plug-in modules and talking to them through the module protocol.
//
// A module is a shared library with four exported functions: `acrxGetApiVersion` and
// `odrxGetAPIVersion` report the host programming interface it was built for,
// `odrxCreateModuleObject` gives its one module object, and `acrxEntryPoint` receives the host's
// application messages (start-up, each drawing loaded and unloaded, saves, quitting, unloading).
// The loader opens the library, checks the four exports and the version, initialises the module
// object and sends the start-up message; it then hands every later message to every loaded module.
// The dynamic linker object of the run-time system ("DynamicLinker" in the system registry) is the
// module's view of the loader: it registers the module as able to work with several drawings, and
// loads further modules.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/cad/database.h"

namespace AcRx {
// The application messages, in the host's numbering.
enum AppMsgCode : int32_t {
    kNullMsg = 0,
    kInitAppMsg = 1,    // the module has been loaded
    kUnloadAppMsg = 2,  // the module is about to be unloaded
    kLoadDwgMsg = 3,    // a drawing has been opened or made (it is the current one)
    kUnloadDwgMsg = 4,  // a drawing is about to be closed (it is the current one)
    kInvSubrMsg = 5,    // a LISP-callable function of the module without its own handler
    kCfgMsg = 6,
    kEndMsg = 7,
    kQuitMsg = 8,
    kSaveMsg = 9,  // the current drawing is about to be saved
    kDependencyMsg = 10,
    kNoDependencyMsg = 11,
    kOleUnloadAppMsg = 12,
    kPreQuitMsg = 13,  // the host is about to quit
};
enum AppRetCode : int32_t { kRetOK = 0, kRetError = 3 };
}  // namespace AcRx

// The module object that `odrxCreateModuleObject` returns. The host calls initApp once after
// loading and uninitApp once before unloading, then deleteModule, which runs in the module so
// that the module's own allocator frees it.
class OdRxModule {
public:
    virtual ~OdRxModule() = default;
    virtual void initApp() {}
    virtual void uninitApp() {}
    virtual void deleteModule() { delete this; }
};

// The module protocol's exports, as the loader finds them.
extern "C" {
using ZunEntryPointFunction = AcRx::AppRetCode (*)(AcRx::AppMsgCode message, void* applicationId);
using ZunApiVersionFunction = int (*)(int* major, int* minor, int* build, int* revision);
using ZunCreateModuleFunction = OdRxModule* (*)();
}

// Ends the host at once with a message (a wide printf format): for states a module cannot go on
// from. The process exits with status 3.
[[noreturn]] void acrx_abort(const ACHAR* format, ...);

// Memory for module objects, from the host's allocator.
void* odrxAlloc(size_t bytes);
void odrxFree(void* block);

// The version of the host programming interface offered here.
inline constexpr int kHostApiMajor = 23;
inline constexpr int kHostApiMinor = 2;

// The module's view of the loader.
class AcRxDynamicLinker : public AcRxObject {
public:
    ZUN_DECLARE_MEMBERS(AcRxDynamicLinker)
    // A module is locked (cannot be unloaded) until it unlocks itself.
    bool unlockApplication(void* applicationId) const;
    bool lockApplication(void* applicationId) const;
    bool isApplicationLocked(const ACHAR* moduleName) const;
    // Registration of the module's support of several open drawings; false for an unknown id.
    bool registerAppMDIAware(void* applicationId) const;
    bool registerAppNotMDIAware(void* applicationId) const;
    // Loads another module; `printit` reports a failure on the command line.
    bool loadModule(const ACHAR* fileName, bool printit, bool asCmd = false);
    // A module's file name by application id; null for an unknown id.
    const ACHAR* applicationName(void* applicationId) const;
};
// The linker, also registered as "DynamicLinker" in the system registry.
AcRxDynamicLinker* acrxDynamicLinker();

// Services: named objects that modules publish to one another. The service dictionary is the
// entry "ServiceDictionary" of the system registry; it owns nothing.
AcRxDictionary* acrxServiceDictionary();
AcRxObject* acrxRegisterService(const ACHAR* serviceName);
bool acrxServiceIsRegistered(const ACHAR* serviceName);

namespace zun::cad {

class ModuleLoader;
ModuleLoader& Modules();

// Puts the host's objects into the system registry ("DynamicLinker", "ServiceDictionary",
// "AcEditor", "ACAD_REGISTERED_COMMANDS", "AcApDocManager"), so that a module finds them there
// from its first message on. Loading a module does it first.
void RegisterHostServices();

// One loaded module.
class LoadedModule {
public:
    LoadedModule() = default;
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    const std::string& Path() const { return path_; }
    void* ApplicationId() { return this; }
    bool MdiAware() const { return mdiAware_; }
    bool Locked() const { return locked_; }
    // Sends a message; the module's answer.
    AcRx::AppRetCode Send(AcRx::AppMsgCode message);

private:
    friend class ModuleLoader;
    friend class ::AcRxDynamicLinker;
    std::string path_;
    std::wstring widePath_;
    void* library_ = nullptr;
    ZunEntryPointFunction entryPoint_ = nullptr;
    OdRxModule* moduleObject_ = nullptr;
    bool mdiAware_ = false;
    bool locked_ = true;
    bool unloaded_ = false;
};

// The loaded modules, in order of loading.
class ModuleLoader {
public:
    // Opens the library, checks its exports and version, initialises its module object and
    // sends it the start-up message. Null with a message in `error` when the library cannot be
    // opened, lacks an export or was built for another programming interface.
    LoadedModule* Load(const std::string& path, std::string& error);
    // Sends a message to every loaded module, in order of loading.
    void Broadcast(AcRx::AppMsgCode message);
    // Sends the unload message and uninitialises the module object. The library stays mapped
    // until the process ends, so that nothing the module left registered points into the void.
    void Unload(LoadedModule& module);
    void UnloadAll();
    LoadedModule* Find(void* applicationId);
    const std::vector<std::unique_ptr<LoadedModule>>& Modules() const { return modules_; }

    // The application id of the module whose message (or registered function) is being handled,
    // so that what it defines can be told apart from what another module defines; null outside.
    void* Sending() const { return sending_.empty() ? nullptr : sending_.back(); }
    class SendingScope {
    public:
        explicit SendingScope(void* applicationId) {
            zun::cad::Modules().sending_.push_back(applicationId);
        }
        ~SendingScope() { zun::cad::Modules().sending_.pop_back(); }
        SendingScope(const SendingScope&) = delete;
        SendingScope& operator=(const SendingScope&) = delete;
    };

private:
    std::vector<std::unique_ptr<LoadedModule>> modules_;
    std::vector<void*> sending_;
};

}  // namespace zun::cad
