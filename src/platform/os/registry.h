// The registry: a small tree of keys with named string and number values, kept for the user in
// one text file, $XDG_CONFIG_HOME/zunrx/registry (else ~/.config/zunrx/registry). Key paths are
// written with `\` (either separator is read) and compared ignoring case, as the plug-in expects.
//
// Every call reads the file, changes it and replaces it under an exclusive lock of a lock file
// beside it, so two processes can use the registry at the same time and a crash never leaves a
// half-written file. A call that cannot have the lock within 5 seconds (another process stalled
// while it held it) fails with ETIMEDOUT, the last system error too; one that reads then finds
// nothing. The file lists each key as "[path]" followed by its values, one a line:
//   name = "text"     a string (\\, \" and \n escaped)
//   name = #123       a number (32-bit unsigned)
// The default value of a key has the empty name, written as "@".
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace zun::os {

using RegistryValue = std::variant<std::wstring, std::uint32_t>;

struct RegistryEntry {
    std::wstring name;
    RegistryValue value;
};

class Registry {
public:
    // The user's registry file, or another file (tests).
    Registry();
    explicit Registry(std::filesystem::path file);

    bool KeyExists(std::wstring_view key) const;
    // Creates the key and its missing parents.
    std::error_code CreateKey(std::wstring_view key);
    // Deletes the key, its values and its subkeys.
    std::error_code DeleteKey(std::wstring_view key);

    std::optional<RegistryValue> GetValue(std::wstring_view key, std::wstring_view name) const;
    std::optional<std::wstring> GetString(std::wstring_view key, std::wstring_view name) const;
    std::optional<std::uint32_t> GetNumber(std::wstring_view key, std::wstring_view name) const;
    // Sets a value, creating the key when missing.
    std::error_code SetValue(std::wstring_view key, std::wstring_view name,
                             const RegistryValue& value);
    // Deletes one value; no error when it does not exist but the key does.
    std::error_code DeleteValue(std::wstring_view key, std::wstring_view name);
    // Reads and deletes a value in one locked step.
    std::optional<RegistryValue> TakeValue(std::wstring_view key, std::wstring_view name);

    // Values in the order they were first set; subkeys (names only) in sorted order.
    std::vector<RegistryEntry> Values(std::wstring_view key) const;
    std::vector<std::wstring> Subkeys(std::wstring_view key) const;

    const std::filesystem::path& File() const { return file_; }

private:
    std::filesystem::path file_;
};

}  // namespace zun::os
