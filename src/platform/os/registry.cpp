// The registry file; see registry.h.
//
// The whole file is small, so every call reads it into a `Tree`, works on that and, when it
// changed something, writes it back with a file replacement. An exclusive flock on a lock file
// beside it (never on the file itself, which the replacement swaps) makes each call one step with
// respect to other processes.
#include "platform/os/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/os/file_replace.h"
#include "platform/os/numbers.h"
#include "platform/os/paths.h"
#include "platform/os/system_error.h"
#include "platform/os/text.h"

namespace zun::os {

namespace fs = std::filesystem;

namespace {

// How long a call waits for another process's hold on the registry, and how often it looks.
constexpr std::chrono::seconds kLockWait{5};
constexpr std::chrono::milliseconds kLockPoll{10};

struct Key {
    std::wstring path;  // names joined by `\`, as first written
    std::vector<RegistryEntry> values;
};

struct Tree {
    std::vector<Key> keys;

    Key* Find(std::wstring_view path) {
        for (Key& key : keys)
            if (EqualIgnoringCase(key.path, path)) return &key;
        return nullptr;
    }
    Key& Make(const std::wstring& path) {
        // Parents first, so that every prefix of a key is a key too.
        std::size_t at = 0;
        while ((at = path.find(L'\\', at)) != std::wstring::npos) {
            const std::wstring parent = path.substr(0, at);
            if (Find(parent) == nullptr) keys.push_back(Key{parent, {}});
            ++at;
        }
        if (Key* key = Find(path)) return *key;
        keys.push_back(Key{path, {}});
        return keys.back();
    }
};

// "a/b\\c\" -> "a\b\c"
std::wstring NormaliseKey(std::wstring_view key) {
    std::wstring out;
    std::wstring name;
    const auto flush = [&] {
        if (name.empty()) return;
        if (!out.empty()) out.push_back(L'\\');
        out += name;
        name.clear();
    };
    for (wchar_t c : key) {
        if (c == L'\\' || c == L'/')
            flush();
        else
            name.push_back(c);
    }
    flush();
    return out;
}

bool IsBelow(std::wstring_view path, std::wstring_view parent) {
    return path.size() > parent.size() && path[parent.size()] == L'\\' &&
           EqualIgnoringCase(path.substr(0, parent.size()), parent);
}

std::string Quote(std::wstring_view text) {
    std::string out = "\"";
    for (char c : WideToUtf8(text)) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out.push_back(c);
        }
    }
    return out + "\"";
}

// Reads a quoted text at `i` of `line`; false when it is not well formed.
bool Unquote(std::string_view line, std::size_t& i, std::wstring& out) {
    if (i >= line.size() || line[i] != '"') return false;
    std::string text;
    for (++i; i < line.size(); ++i) {
        char c = line[i];
        if (c == '"') {
            ++i;
            out = Utf8ToWide(text);
            return true;
        }
        if (c == '\\' && i + 1 < line.size()) {
            c = line[++i];
            c = c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
        }
        text.push_back(c);
    }
    return false;
}

void SkipBlanks(std::string_view line, std::size_t& i) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
}

// Lines that cannot be read are dropped: the registry is a cache of the user's choices, and a
// damaged line must not make the rest unreadable.
Tree ParseTree(std::string_view text) {
    Tree tree;
    Key* current = nullptr;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::size_t i = 0;
        SkipBlanks(line, i);
        if (i >= line.size() || line[i] == ';') continue;
        if (line[i] == '[') {
            const std::size_t close = line.rfind(']');
            if (close == std::string_view::npos || close < i) continue;
            current = &tree.Make(NormaliseKey(Utf8ToWide(line.substr(i + 1, close - i - 1))));
            continue;
        }
        if (current == nullptr) continue;
        std::wstring name;
        if (line[i] == '@')
            ++i;
        else if (!Unquote(line, i, name))
            continue;
        SkipBlanks(line, i);
        if (i >= line.size() || line[i] != '=') continue;
        ++i;
        SkipBlanks(line, i);
        if (i < line.size() && line[i] == '#') {
            const auto number = ParseInt64(line.substr(i + 1));
            if (!number || *number < 0 || *number > 0xFFFFFFFFll) continue;
            current->values.push_back({name, static_cast<std::uint32_t>(*number)});
        } else {
            std::wstring value;
            if (!Unquote(line, i, value)) continue;
            current->values.push_back({name, value});
        }
    }
    return tree;
}

std::string WriteTree(const Tree& tree) {
    std::string out = "; ZunRX registry\n";
    for (const Key& key : tree.keys) {
        out += "[" + WideToUtf8(key.path) + "]\n";
        for (const RegistryEntry& entry : key.values) {
            out += entry.name.empty() ? "@" : Quote(entry.name);
            out += " = ";
            if (const auto* number = std::get_if<std::uint32_t>(&entry.value))
                out += "#" + std::to_string(*number);
            else
                out += Quote(std::get<std::wstring>(entry.value));
            out += "\n";
        }
    }
    return out;
}

// Holds the registry's lock file locked. A call holds it for a few milliseconds; one that waits
// longer than kLockWait waits on a stalled process, and gives up (ETIMEDOUT) rather than block
// every other process of the user with it.
class RegistryLock {
public:
    explicit RegistryLock(const fs::path& file) {
        std::error_code ignored;
        if (file.has_parent_path()) fs::create_directories(file.parent_path(), ignored);
        const fs::path lock = file.string() + ".lock";
        descriptor_ = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (descriptor_ < 0) return;
        const auto deadline = std::chrono::steady_clock::now() + kLockWait;
        while (flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EINTR) continue;
            if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
                close(descriptor_);
                descriptor_ = -1;
                errno = error == EWOULDBLOCK ? ETIMEDOUT : error;
                return;
            }
            std::this_thread::sleep_for(kLockPoll);
        }
    }
    ~RegistryLock() {
        if (descriptor_ >= 0) close(descriptor_);  // closing releases the lock
    }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;
    bool ok() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};

// Runs `work` on the tree under the lock; when it returns true the tree is written back.
std::error_code Transact(const fs::path& file, const std::function<bool(Tree&)>& work) {
    RegistryLock lock(file);
    if (!lock.ok()) {
        const auto error = std::error_code(errno, std::generic_category());
        SetLastSystemError(error);
        return error;
    }
    std::string text;
    const std::uint32_t lastError = LastSystemError();
    std::error_code readError = ReadFileContents(file, text);
    if (readError && readError != std::errc::no_such_file_or_directory) return readError;
    SetLastSystemError(lastError);  // a registry not yet written is no error
    Tree tree = ParseTree(text);
    if (!work(tree)) return {};
    return ReplaceFileContents(file, WriteTree(tree));
}

std::error_code NotFound() {
    SetLastSystemError(ENOENT);
    return std::make_error_code(std::errc::no_such_file_or_directory);
}

RegistryEntry* FindValue(Key& key, std::wstring_view name) {
    for (RegistryEntry& entry : key.values)
        if (EqualIgnoringCase(entry.name, name)) return &entry;
    return nullptr;
}

}  // namespace

Registry::Registry() : file_(ConfigFolder() / "registry") {}

Registry::Registry(fs::path file) : file_(std::move(file)) {}

bool Registry::KeyExists(std::wstring_view key) const {
    bool found = false;
    Transact(file_, [&](Tree& tree) {
        found = tree.Find(NormaliseKey(key)) != nullptr;
        return false;
    });
    return found;
}

std::error_code Registry::CreateKey(std::wstring_view key) {
    const std::wstring path = NormaliseKey(key);
    if (path.empty()) return {};
    return Transact(file_, [&](Tree& tree) {
        if (tree.Find(path) != nullptr) return false;
        tree.Make(path);
        return true;
    });
}

std::error_code Registry::DeleteKey(std::wstring_view key) {
    const std::wstring path = NormaliseKey(key);
    bool found = false;
    std::error_code error = Transact(file_, [&](Tree& tree) {
        const auto before = tree.keys.size();
        std::erase_if(tree.keys, [&](const Key& k) {
            return EqualIgnoringCase(k.path, path) || IsBelow(k.path, path);
        });
        found = tree.keys.size() != before;
        return found;
    });
    if (!error && !found) return NotFound();
    return error;
}

std::optional<RegistryValue> Registry::GetValue(std::wstring_view key,
                                                std::wstring_view name) const {
    std::optional<RegistryValue> value;
    Transact(file_, [&](Tree& tree) {
        if (Key* k = tree.Find(NormaliseKey(key)))
            if (RegistryEntry* entry = FindValue(*k, name)) value = entry->value;
        return false;
    });
    return value;
}

std::optional<std::wstring> Registry::GetString(std::wstring_view key,
                                                std::wstring_view name) const {
    const auto value = GetValue(key, name);
    if (!value || !std::holds_alternative<std::wstring>(*value)) return std::nullopt;
    return std::get<std::wstring>(*value);
}

std::optional<std::uint32_t> Registry::GetNumber(std::wstring_view key,
                                                 std::wstring_view name) const {
    const auto value = GetValue(key, name);
    if (!value || !std::holds_alternative<std::uint32_t>(*value)) return std::nullopt;
    return std::get<std::uint32_t>(*value);
}

std::error_code Registry::SetValue(std::wstring_view key, std::wstring_view name,
                                   const RegistryValue& value) {
    const std::wstring path = NormaliseKey(key);
    return Transact(file_, [&](Tree& tree) {
        Key& k = tree.Make(path);
        if (RegistryEntry* entry = FindValue(k, name))
            entry->value = value;
        else
            k.values.push_back({std::wstring(name), value});
        return true;
    });
}

std::error_code Registry::DeleteValue(std::wstring_view key, std::wstring_view name) {
    bool keyFound = false;
    std::error_code error = Transact(file_, [&](Tree& tree) {
        Key* k = tree.Find(NormaliseKey(key));
        keyFound = k != nullptr;
        if (k == nullptr) return false;
        return std::erase_if(k->values, [&](const RegistryEntry& e) {
                   return EqualIgnoringCase(e.name, name);
               }) > 0;
    });
    if (!error && !keyFound) return NotFound();
    return error;
}

std::optional<RegistryValue> Registry::TakeValue(std::wstring_view key, std::wstring_view name) {
    std::optional<RegistryValue> value;
    Transact(file_, [&](Tree& tree) {
        Key* k = tree.Find(NormaliseKey(key));
        if (k == nullptr) return false;
        RegistryEntry* entry = FindValue(*k, name);
        if (entry == nullptr) return false;
        value = entry->value;
        k->values.erase(k->values.begin() + (entry - k->values.data()));
        return true;
    });
    return value;
}

std::vector<RegistryEntry> Registry::Values(std::wstring_view key) const {
    std::vector<RegistryEntry> values;
    Transact(file_, [&](Tree& tree) {
        if (Key* k = tree.Find(NormaliseKey(key))) values = k->values;
        return false;
    });
    return values;
}

std::vector<std::wstring> Registry::Subkeys(std::wstring_view key) const {
    const std::wstring path = NormaliseKey(key);
    std::vector<std::wstring> names;
    Transact(file_, [&](Tree& tree) {
        for (const Key& k : tree.keys) {
            const bool below = path.empty() ? true : IsBelow(k.path, path);
            if (!below) continue;
            std::wstring_view rest = k.path;
            if (!path.empty()) rest.remove_prefix(path.size() + 1);
            if (rest.find(L'\\') == std::wstring_view::npos) names.emplace_back(rest);
        }
        return false;
    });
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        return CompareIgnoringCase(a, b) < 0;
    });
    return names;
}

}  // namespace zun::os
