// The command stack; see command_stack.h.
#include "platform/cad/command_stack.h"

#include <algorithm>
#include <set>

#include "platform/cad/editor_text.h"

namespace {

wchar_t UpperAscii(wchar_t c) {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// As AsciiUpper(a) == AsciiUpper(b), without making either.
bool SameName(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](wchar_t x, wchar_t y) { return UpperAscii(x) == UpperAscii(y); });
}

// A name's key: a hash of its letters as SameName sees them, so that two names compare equal only
// when their keys do. Registering compares a new command with every command of its group, and a
// lookup with every command, mostly by key alone.
uint64_t NameKey(std::wstring_view name) {
    constexpr uint64_t kOffsetBasis = 14695981039346656037ull;
    constexpr uint64_t kPrime = 1099511628211ull;
    uint64_t key = kOffsetBasis;
    for (const wchar_t c : name) key = (key ^ static_cast<uint64_t>(UpperAscii(c))) * kPrime;
    return key;
}

}  // namespace

bool AcEdCommand::SameNames(std::wstring_view a, std::wstring_view b) {
    return SameName(a, b);
}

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
    const std::wstring_view local = localName && *localName ? localName : globalName;
    const uint64_t globalKey = NameKey(global), localKey = NameKey(local);
    Group* group = findGroup(groupName);
    if (!group) {
        groups_.push_back(std::make_unique<Group>());
        group = groups_.back().get();
        group->name = groupName;
    }
    for (const auto& command : group->commands)
        if (command->HasGlobal(globalKey, global) || command->HasLocal(localKey, local))
            return Acad::eDuplicateKey;
    auto command = std::make_unique<AcEdCommand>();
    command->group_ = &group->name;
    command->names_.reserve(global.size() + 1 + local.size());
    command->names_.append(global).push_back(L'\0');
    command->localAt_ = command->names_.size();
    command->names_.append(local);
    command->globalKey_ = globalKey;
    command->localKey_ = localKey;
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
    const uint64_t key = NameKey(globalName);
    for (auto it = group->commands.begin(); it != group->commands.end(); ++it) {
        if ((*it)->HasGlobal(key, globalName)) {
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
    const uint64_t key = NameKey(globalName);
    for (auto group = groups_.rbegin(); group != groups_.rend(); ++group)
        for (const auto& command : (*group)->commands)
            if (command->HasGlobal(key, globalName)) return command.get();
    return nullptr;
}

AcEdCommand* AcEdCommandStack::lookupLocalCmd(const ACHAR* localName) const {
    if (!localName) return nullptr;
    const uint64_t key = NameKey(localName);
    for (auto group = groups_.rbegin(); group != groups_.rend(); ++group)
        for (const auto& command : (*group)->commands)
            if (command->HasLocal(key, localName)) return command.get();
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

// One name's help: the name in capitals, the help file and the topic, one after another in one
// text with a terminator each, so that setting a name's help takes one block. It is built where
// it stays (the views point into its text), never copied or moved.
class HelpEntry {
public:
    HelpEntry(std::wstring_view name, std::wstring_view file, std::wstring_view topic) {
        texts_.reserve(name.size() + file.size() + topic.size() + 2);
        for (const wchar_t c : name) texts_.push_back(UpperAscii(c));
        texts_.push_back(L'\0');
        texts_.append(file).push_back(L'\0');
        texts_.append(topic);
        const wchar_t* const at = texts_.data();
        key_ = {at, name.size()};
        help_.file = {at + name.size() + 1, file.size()};
        help_.topic = {at + name.size() + 1 + file.size() + 1, topic.size()};
    }
    HelpEntry(const HelpEntry&) = delete;
    HelpEntry& operator=(const HelpEntry&) = delete;

    std::wstring_view key() const { return key_; }
    const FunctionHelp& help() const { return help_; }

private:
    std::wstring texts_;
    std::wstring_view key_;
    FunctionHelp help_;
};

// Entries in the order of their keys; a key given alone is a name already in capitals.
struct ByKey {
    using is_transparent = void;
    bool operator()(const HelpEntry& a, const HelpEntry& b) const { return a.key() < b.key(); }
    bool operator()(const HelpEntry& a, std::wstring_view key) const { return a.key() < key; }
    bool operator()(std::wstring_view key, const HelpEntry& b) const { return key < b.key(); }
};

std::set<HelpEntry, ByKey>& HelpTopics() {
    static std::set<HelpEntry, ByKey> topics;
    return topics;
}

}  // namespace

const FunctionHelp* FindFunctionHelp(std::wstring_view name) {
    const std::wstring key = AsciiUpper(name);
    const auto it = HelpTopics().find(std::wstring_view(key));
    return it == HelpTopics().end() ? nullptr : &it->help();
}

}  // namespace zun::cad

int acedSetFunHelp(const ACHAR* functionName, const ACHAR* helpFile, const ACHAR* topic, int32_t) {
    constexpr int kNormal = 5100;
    constexpr int kError = -5001;
    if (!functionName || !*functionName) return kError;
    const std::wstring_view file = helpFile ? helpFile : L"";
    const std::wstring_view text = topic ? topic : L"";
    auto& topics = zun::cad::HelpTopics();
    // A name set again takes the new help in place of the old.
    if (const auto [at, added] = topics.emplace(functionName, file, text); !added) {
        topics.erase(at);
        topics.emplace(functionName, file, text);
    }
    return kNormal;
}
