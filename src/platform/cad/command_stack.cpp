// The command stack; see command_stack.h.
#include "platform/cad/command_stack.h"

#include <algorithm>
#include <map>

#include "platform/cad/editor_text.h"

namespace {

wchar_t UpperAscii(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// As AsciiUpper(a) == AsciiUpper(b), without making either: every registration compares its
// names with all the commands already registered.
bool SameName(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](wchar_t x, wchar_t y) { return UpperAscii(x) == UpperAscii(y); });
}

}  // namespace

AcRxClass* AcEdCommandStack::desc() {
    static AcRxClass cls(L"AcEdCommandStack", AcRxObject::desc(), L"", nullptr);
    return &cls;
}

AcEdCommandStack::Group* AcEdCommandStack::findGroup(std::wstring_view name) {
    for (auto& group : groups_)
        if (SameName(group->name, name)) return group.get();
    return nullptr;
}

Acad::ErrorStatus AcEdCommandStack::addCommand(const ACHAR* groupName, const ACHAR* globalName,
                                               const ACHAR* localName, int32_t commandFlags,
                                               AcRxFunctionPtr function, AcEdUIContext* uiContext,
                                               int32_t functionCode, void* resourceHandle,
                                               AcEdCommand** commandOut) {
    if (commandOut) *commandOut = nullptr;
    if (!groupName || !*groupName || !globalName || !*globalName || !function)
        return Acad::eInvalidInput;
    const std::wstring_view global = globalName;  // measured once, not at each comparison
    const std::wstring local = localName && *localName ? localName : globalName;
    Group* group = findGroup(groupName);
    if (!group) {
        groups_.push_back(std::make_unique<Group>());
        group = groups_.back().get();
        group->name = groupName;
    }
    for (const auto& command : group->commands)
        if (SameName(command->global_, global) || SameName(command->local_, local))
            return Acad::eDuplicateKey;
    auto command = std::make_unique<AcEdCommand>();
    command->group_ = group->name;
    command->global_ = global;
    command->local_ = local;
    command->flags_ = commandFlags;
    command->function_ = function;
    command->functionCode_ = functionCode;
    command->resource_ = resourceHandle;
    command->uiContext_ = uiContext;
    if (commandOut) *commandOut = command.get();
    group->commands.push_back(std::move(command));
    return Acad::eOk;
}

Acad::ErrorStatus AcEdCommandStack::removeCmd(const ACHAR* groupName, const ACHAR* globalName) {
    if (!groupName || !globalName) return Acad::eInvalidInput;
    Group* group = findGroup(groupName);
    if (!group) return Acad::eKeyNotFound;
    for (auto it = group->commands.begin(); it != group->commands.end(); ++it) {
        if (SameName((*it)->global_, globalName)) {
            group->commands.erase(it);
            return Acad::eOk;
        }
    }
    return Acad::eKeyNotFound;
}

Acad::ErrorStatus AcEdCommandStack::removeGroup(const ACHAR* groupName) {
    if (!groupName) return Acad::eInvalidInput;
    for (auto it = groups_.begin(); it != groups_.end(); ++it) {
        if (SameName((*it)->name, groupName)) {
            groups_.erase(it);
            return Acad::eOk;
        }
    }
    return Acad::eKeyNotFound;
}

AcEdCommand* AcEdCommandStack::lookupGlobalCmd(const ACHAR* globalName) const {
    if (!globalName) return nullptr;
    for (auto group = groups_.rbegin(); group != groups_.rend(); ++group)
        for (const auto& command : (*group)->commands)
            if (SameName(command->global_, globalName)) return command.get();
    return nullptr;
}

AcEdCommand* AcEdCommandStack::lookupLocalCmd(const ACHAR* localName) const {
    if (!localName) return nullptr;
    for (auto group = groups_.rbegin(); group != groups_.rend(); ++group)
        for (const auto& command : (*group)->commands)
            if (SameName(command->local_, localName)) return command.get();
    return nullptr;
}

AcEdCommand* AcEdCommandStack::lookupCmd(const ACHAR* name) const {
    if (AcEdCommand* command = lookupGlobalCmd(name)) return command;
    return lookupLocalCmd(name);
}

std::vector<const AcEdCommand*> AcEdCommandStack::commands() const {
    std::vector<const AcEdCommand*> all;
    for (const auto& group : groups_)
        for (const auto& command : group->commands) all.push_back(command.get());
    return all;
}

bool AcEdCommandStack::hasGroup(const ACHAR* groupName) const {
    return groupName && const_cast<AcEdCommandStack*>(this)->findGroup(groupName) != nullptr;
}

AcEdCommandStack* acedRegCmdsStack() {
    static AcEdCommandStack* stack = [] {
        static AcEdCommandStack object;
        acrxSysRegistry()->atPut(L"ACAD_REGISTERED_COMMANDS", &object);
        return &object;
    }();
    return stack;
}

namespace zun::cad {

namespace {

std::map<std::wstring, FunctionHelp>& HelpTopics() {
    static std::map<std::wstring, FunctionHelp> topics;
    return topics;
}

}  // namespace

const FunctionHelp* FindFunctionHelp(std::wstring_view name) {
    const auto it = HelpTopics().find(AsciiUpper(name));
    return it == HelpTopics().end() ? nullptr : &it->second;
}

}  // namespace zun::cad

int acedSetFunHelp(const ACHAR* functionName, const ACHAR* helpFile, const ACHAR* topic, int32_t) {
    constexpr int kNormal = 5100;
    constexpr int kError = -5001;
    if (!functionName || !*functionName) return kError;
    zun::cad::HelpTopics()[zun::cad::AsciiUpper(std::wstring_view(functionName))] = {
        helpFile ? helpFile : L"", topic ? topic : L""};
    return kNormal;
}
