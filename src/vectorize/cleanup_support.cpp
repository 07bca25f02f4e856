// The clean-up commands' shared helpers; see cleanup_support.h.
#include "vectorize/cleanup_support.h"

#include "shell/prompt_table.h"
#include "shell/sysvar_helpers.h"

namespace cleanup {

int32_t SelectionSet::Length() const {
    int32_t length = 0;
    if (!held_ || acedSSLength(name_, &length) != RTNORM) return 0;
    return length;
}

void SelectionSet::Free() {
    if (held_) acedSSFree(name_);
    held_ = false;
}

EchoOff::EchoOff() : saved_(SwapSysvarInt(0)) {}

EchoOff::~EchoOff() {
    SwapSysvarInt(saved_);
}

ShortVariable::ShortVariable(const wchar_t* name, int32_t value) : name_(name) {
    resbuf current{};
    if (acedGetVar(name, &current) == RTNORM && current.restype == RTSHORT) {
        saved_ = current.resval.rint;
        read_ = true;
    }
    Set(value);
}

ShortVariable::~ShortVariable() {
    if (read_) Set(saved_);
}

void ShortVariable::Set(int32_t value) const {
    resbuf wanted{};
    wanted.restype = RTSHORT;
    wanted.resval.rint = static_cast<int16_t>(value);
    acedSetVar(name_.c_str(), &wanted);
}

EntityList EntityData(const ads_name entity) {
    return EntityList(acdbEntGet(entity));
}

resbuf* FindGroup(resbuf* list, int32_t code) {
    for (resbuf* item = list; item; item = item->rbnext)
        if (item->restype == code) return item;
    return nullptr;
}

std::wstring EntityType(const ads_name entity) {
    EntityList data = EntityData(entity);
    const resbuf* type = FindGroup(data.get(), 0);
    if (!type || !type->resval.rstring) return L"";
    return type->resval.rstring;
}

bool GroupPoint(resbuf* list, int32_t code, ads_point point) {
    const resbuf* group = FindGroup(list, code);
    if (!group) return false;
    for (int32_t i = 0; i < 3; ++i) point[i] = group->resval.rpoint[i];
    return true;
}

std::wstring Prompt(int32_t number) {
    return GetPrompt(number);
}

}  // namespace cleanup
