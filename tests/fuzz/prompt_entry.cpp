// A prompt file through the module's loader, and its first entries, one past its end and one
// used as a format looked up.
#include <memory>
#include <string>

#include "fuzz_entries.h"
#include "fuzz_input.h"
#include "platform/os/format.h"
#include "shell/prompt_table.h"

namespace zun::fuzz {

bool ReadPromptFile(Input input) {
    InputFile file(input, L".pmt");
    InputStream stream(file);
    if (!stream.get()) return false;
    std::unique_ptr<PromptTable> table = LoadPromptTable(stream.get());
    if (!table) return false;
    for (std::int32_t n = 0; n <= table->count && n < 4; ++n) GetTablePrompt(table.get(), n);
    if (table->count > 0) {
        std::wstring text = GetTablePrompt(table.get(), 0);
        ExpandNewlineEscapes(text);
        os::Format(text.c_str(), 12, L"text", 3.5);
    }
    FreePromptTable(table);
    return true;
}

}  // namespace zun::fuzz
