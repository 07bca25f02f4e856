// A session for the shell's unit tests: the features bound as in the module, a new drawing in the
// host's editor, the module's prompt
// tables and dialog file loaded from the build's support folder, command-line answers and
// dialog answers fed from scripts, and the command line captured.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "module/exports.h"
#include "platform/cad/editor.h"
#include "platform/cad/editor_core.h"
#include "platform/cad/host_commands.h"
#include "platform/ui/console.h"
#include "platform/ui/dcl.h"
#include "shell/prompt_table.h"

namespace shell_test {

class CapturedOutput : public zun::cad::ConsoleOutput {
public:
    void Write(std::string_view text) override { text_ += text; }
    std::string text_;
};

inline std::unique_ptr<PromptTable> LoadTable(const char* name) {
    const std::string path = std::string(ZUN_SUPPORT_DIR) + "/" + name;
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (!stream) return nullptr;
    auto table = LoadPromptTable(stream);
    std::fclose(stream);
    return table;
}

class ShellSession : public testing::Test {
protected:
    void SetUp() override {
        BindModuleFeatures();
        zun::cad::TheEditor().SetOutput(&output_);
        zun::cad::RegisterHostCommands();
        acDocManager->New();
        auto main = LoadTable("qova.pmt");
        auto dialog = LoadTable("qovadlg.pmt");
        ASSERT_TRUE(main && dialog) << "the prompt files of the build are missing";
        SetMainPromptTable(std::move(main));
        SetDialogPromptTable(std::move(dialog));
        zun::ui::SetDialogSearchFolders({ZUN_SUPPORT_DIR});
        previousConsole_ = zun::ui::InstallConsole(&console_);
    }
    void TearDown() override { zun::ui::InstallConsole(previousConsole_); }

    // The command-line answers of the questions that follow, one a line ("" is Enter, "^C"
    // cancels).
    void Answer(const std::string& lines) {
        script_ =
            std::make_unique<zun::cad::ScriptSource>("test.scr", lines, std::vector<std::string>{});
        zun::cad::TheEditor().Input().SetBase(script_.get());
    }
    // Dialog and message box answers.
    void AnswerDialogs(const std::vector<std::wstring>& answers) {
        for (const auto& a : answers) console_.Add(a);
    }
    const std::string& Output() const { return output_.text_; }
    bool Printed(const std::string& text) const {
        return output_.text_.find(text) != std::string::npos;
    }

    CapturedOutput output_;
    zun::ui::ScriptedConsole console_;
    zun::ui::DialogConsole* previousConsole_ = nullptr;
    std::unique_ptr<zun::cad::ScriptSource> script_;
};

}  // namespace shell_test
