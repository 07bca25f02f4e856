// The command stack: every command the host knows, in groups. A module adds its commands under a
// group name and removes the group when it goes; the host's own commands form the group
// "ZUN_HOST". A command has a global (language-independent) name and a local name, both looked up
// ignoring case, and flags: modal commands run only at the command prompt, transparent ones may
// also interrupt a question of another command.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cad/database.h"

using AcRxFunctionPtr = void (*)();

// Command flags.
inline constexpr int32_t ACRX_CMD_MODAL = 0x0;
inline constexpr int32_t ACRX_CMD_TRANSPARENT = 0x1;
inline constexpr int32_t ACRX_CMD_USEPICKSET = 0x2;
inline constexpr int32_t ACRX_CMD_REDRAW = 0x4;
inline constexpr int32_t ACRX_CMD_NOPAPERSPACE = 0x8;
inline constexpr int32_t ACRX_CMD_SESSION = 0x200000;

class AcEdUIContext;

// One registered command.
class AcEdCommand {
public:
    const ACHAR* globalName() const { return names_.c_str(); }
    const ACHAR* localName() const { return names_.c_str() + localAt_; }
    const ACHAR* groupName() const { return group_->c_str(); }
    int32_t commandFlags() const { return flags_; }
    AcRxFunctionPtr functionAddr() const { return function_; }
    int32_t functionCode() const { return functionCode_; }
    void* resourceHandle() const { return resource_; }
    AcEdUIContext* UIContext() const { return uiContext_; }

private:
    friend class AcEdCommandStack;
    std::wstring_view global() const { return {names_.data(), localAt_ - 1}; }
    std::wstring_view local() const { return {names_.data() + localAt_, names_.size() - localAt_}; }
    // Whether the global or the local name is `name`, whose key is `key`, as names compare: by
    // key first, which mostly settles it.
    bool HasGlobal(uint64_t key, std::wstring_view name) const {
        return globalKey_ == key && SameNames(global(), name);
    }
    bool HasLocal(uint64_t key, std::wstring_view name) const {
        return localKey_ == key && SameNames(local(), name);
    }
    // Names compare with ASCII letters alike in either case.
    static bool SameNames(std::wstring_view a, std::wstring_view b);
    const std::wstring* group_ = nullptr;  // the name of the group that holds the command
    std::wstring names_;                   // the global name, its terminator, the local name
    std::size_t localAt_ = 0;
    // Each name's key (see NameKey in command_stack.cpp): names whose keys differ differ.
    uint64_t globalKey_ = 0, localKey_ = 0;
    int32_t flags_ = 0;
    AcRxFunctionPtr function_ = nullptr;
    int32_t functionCode_ = -1;
    void* resource_ = nullptr;
    AcEdUIContext* uiContext_ = nullptr;
};

class AcEdCommandStack : public AcRxObject {
public:
    ZUN_DECLARE_MEMBERS(AcEdCommandStack)
    // Adds a command. eDuplicateKey when the group already holds the global or the local name,
    // eInvalidInput for an empty name or no function.
    Acad::ErrorStatus addCommand(const ACHAR* groupName, const ACHAR* globalName,
                                 const ACHAR* localName, int32_t commandFlags,
                                 AcRxFunctionPtr function, AcEdUIContext* uiContext = nullptr,
                                 int32_t functionCode = -1, void* resourceHandle = nullptr,
                                 AcEdCommand** commandOut = nullptr);
    // eKeyNotFound when there is no such group or command.
    Acad::ErrorStatus removeCmd(const ACHAR* groupName, const ACHAR* globalName);
    Acad::ErrorStatus removeGroup(const ACHAR* groupName);

    // Lookups ignore case; the most recently added group is searched first.
    AcEdCommand* lookupGlobalCmd(const ACHAR* globalName) const;
    AcEdCommand* lookupLocalCmd(const ACHAR* localName) const;
    // By global or local name.
    AcEdCommand* lookupCmd(const ACHAR* name) const;
    // Every command, in the order of groups (oldest first) and of adding.
    std::vector<const AcEdCommand*> commands() const;
    bool hasGroup(const ACHAR* groupName) const;

private:
    struct Group {
        std::wstring name;
        std::vector<std::unique_ptr<AcEdCommand>> commands;
    };
    Group* findGroup(std::wstring_view name);
    std::vector<std::unique_ptr<Group>> groups_;
};

// The command stack, also the entry "ACAD_REGISTERED_COMMANDS" of the system registry.
AcEdCommandStack* acedRegCmdsStack();
// As the plug-in writes it: acedRegCmds->addCommand(...).
#define acedRegCmds (acedRegCmdsStack())

// The command's help topic (shown by HELP); the host's status.
int acedSetFunHelp(const ACHAR* functionName, const ACHAR* helpFile, const ACHAR* topic,
                   int32_t command);

namespace zun::cad {
// The group of the host's own commands.
inline constexpr const ACHAR* kHostCommandGroup = L"ZUN_HOST";
struct FunctionHelp {
    std::wstring_view file, topic;  // each followed by a terminator
};
// The help set for a name with acedSetFunHelp, or null.
const FunctionHelp* FindFunctionHelp(std::wstring_view name);
}  // namespace zun::cad
