// What the vector clean-up commands share: entity data read as result-buffer lists by DXF group
// code, selection sets and lists released on every way out, and the host system variables they
// change (the command echo, OSMODE) put back as they were.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/cad/editor.h"

namespace cleanup {

// Host result codes and acedInitGet flags the commands use.
inline constexpr int32_t kNoEmpty = 1;
inline constexpr int32_t kNoZero = 2;
inline constexpr int32_t kNoNegative = 4;

struct ListRelease {
    void operator()(resbuf* list) const { acutRelRb(list); }
};
using EntityList = std::unique_ptr<resbuf, ListRelease>;

// A selection set freed with the object.
class SelectionSet {
public:
    SelectionSet() = default;
    ~SelectionSet() { Free(); }
    SelectionSet(const SelectionSet&) = delete;
    SelectionSet& operator=(const SelectionSet&) = delete;
    // The name to fill (the old set is freed first).
    int64_t* Fill() {
        Free();
        held_ = true;
        return name_;
    }
    const int64_t* Name() const { return name_; }
    int64_t* Name() { return name_; }
    bool Held() const { return held_; }
    int32_t Length() const;
    void Free();

private:
    ads_name name_ = {0, 0};
    bool held_ = false;
};

// The command echo (the variable of the main prompt table's entry) off while a command works;
// the value it had is put back when the object goes.
class EchoOff {
public:
    EchoOff();
    ~EchoOff();
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    int32_t saved_;
};

// A short system variable set for the object's lifetime and then put back.
class ShortVariable {
public:
    ShortVariable(const wchar_t* name, int32_t value);
    ~ShortVariable();
    ShortVariable(const ShortVariable&) = delete;
    ShortVariable& operator=(const ShortVariable&) = delete;
    void Set(int32_t value) const;

private:
    std::wstring name_;
    int32_t saved_ = 0;
    bool read_ = false;
};

// The entity's data (null when it cannot be read).
EntityList EntityData(const ads_name entity);
// The group of `code` in a list, or null.
resbuf* FindGroup(resbuf* list, int32_t code);
// The entity type (group 0), empty when unknown.
std::wstring EntityType(const ads_name entity);
// The point of `code` (x, y, z); false when the list lacks it.
bool GroupPoint(resbuf* list, int32_t code, ads_point point);
// A copy of a host prompt.
std::wstring Prompt(int32_t number);

}  // namespace cleanup
