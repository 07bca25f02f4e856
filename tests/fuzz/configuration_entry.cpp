// The configuration file through the module's reader. The reader finds "zunrast.cfg" on the
// host's search path, so each input is written under that name into a folder of this process's
// own (made once, mode 0700, removed at exit), and the support folders are pointed at that folder
// alone. The module's prompt tables, keyword tables and command names are loaded once from the
// build's support folder, as at start-up; the command line's output is thrown away.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz_entries.h"
#include "platform/cad/editor_core.h"
#include "platform/cad/editor_output.h"
#include "shell/command_table.h"
#include "shell/configuration.h"
#include "shell/keyword_tables.h"
#include "shell/prompt_table.h"
#include "shell/settings.h"

namespace zun::fuzz {
namespace {

class DiscardedOutput : public cad::ConsoleOutput {
public:
    void Write(std::string_view) override {}
};

void LoadTable(const char* name, void (*install)(std::unique_ptr<PromptTable>)) {
    const std::string path = std::string(ZUN_SUPPORT_DIR) + "/" + name;
    if (std::FILE* stream = std::fopen(path.c_str(), "rb")) {
        install(LoadPromptTable(stream));
        std::fclose(stream);
    }
}

// The private folder, made at the first call together with the module's tables, and removed at
// exit; empty when none could be made. The output sink is never freed: the editor keeps it.
class ConfigurationFolder {
public:
    ConfigurationFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zunfuzzXXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        path_ = pattern;
        static DiscardedOutput* output = new DiscardedOutput;
        cad::TheEditor().SetOutput(output);
        LoadTable("qova.pmt", &SetMainPromptTable);
        LoadTable("qovadlg.pmt", &SetDialogPromptTable);
        LoadKeywordTables();
        FillCommandNames();
        cad::SetSupportFolders({path_});
    }
    ~ConfigurationFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ConfigurationFolder(const ConfigurationFolder&) = delete;
    ConfigurationFolder& operator=(const ConfigurationFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace

bool ReadConfigurationFile(Input input) {
    static ConfigurationFolder configuration;
    const std::filesystem::path& folder = configuration.Path();
    if (folder.empty()) return false;
    {
        std::ofstream out(folder / kConfigurationFileName, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(input.data()),
                  static_cast<std::streamsize>(input.size()));
        if (!out) return false;
    }
    RastSettings record;
    return ReadConfiguration(record) == 1;
}

}  // namespace zun::fuzz
