// Helpers of the shell's unit tests: the module's real prompt tables, a folder of one's own to
// work in, and the command line's output.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "module/exports.h"
#include "platform/cad/editor_core.h"
#include "platform/os/text.h"
#include "shell/command_table.h"
#include "shell/keyword_tables.h"
#include "shell/prompt_table.h"

namespace shell_test {

// Loads the prompt files the build made, and fills the keyword tables and command names.
inline void LoadPromptFiles() {
    for (const auto& [name, setter] : {std::pair{"qova.pmt", &SetMainPromptTable},
                                       std::pair{"qovadlg.pmt", &SetDialogPromptTable}}) {
        const std::string path = std::string(ZUN_SUPPORT_DIR) + "/" + name;
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) continue;
        setter(LoadPromptTable(file));
        std::fclose(file);
    }
    LoadKeywordTables();
    FillCommandNames();
}

// The same, with the features bound first as the module binds them.
inline void LoadModulePrompts() {
    BindModuleFeatures();
    LoadPromptFiles();
}

// A fresh folder that is the working folder while the object lives.
class WorkFolder {
public:
    WorkFolder() : previous_(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "zunshellXXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        std::filesystem::current_path(path_);
    }
    ~WorkFolder() {
        std::filesystem::current_path(previous_);
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    const std::filesystem::path& Path() const { return path_; }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ / name) << text;
    }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// Collects what the command line prints: installed at the first call, kept to the end of the
// process, emptied by each call.
class CommandLineCapture : public zun::cad::ConsoleOutput {
public:
    void Write(std::string_view text) override { text_ += text; }
    const std::string& Text() const { return text_; }
    void Clear() { text_.clear(); }

private:
    std::string text_;
};

inline CommandLineCapture& CaptureCommandLine() {
    static CommandLineCapture* capture = [] {
        auto* c = new CommandLineCapture;
        zun::cad::TheEditor().SetOutput(c);
        return c;
    }();
    capture->Clear();
    return *capture;
}

}  // namespace shell_test
