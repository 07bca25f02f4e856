// What the text paths' tests share: the module's command prompt table (the frame codes, the
// table and style names), loaded from the support folder the build made.
#pragma once

#include <cstdio>
#include <string>

#include "shell/prompt_table.h"

namespace texttest {

inline void LoadMainPrompts() {
    static const bool loaded = [] {
        const std::string path = std::string(ZUN_SUPPORT_DIR) + "/qova.pmt";
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) return false;
        SetMainPromptTable(LoadPromptTable(file));
        std::fclose(file);
        return true;
    }();
    (void)loaded;
}

}  // namespace texttest
