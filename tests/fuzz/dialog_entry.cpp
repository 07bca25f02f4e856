// A dialog definition file through the parser, and every definition in it expanded.
#include <memory>

#include "fuzz_entries.h"
#include "fuzz_input.h"
#include "platform/ui/dcl_file.h"

namespace zun::fuzz {

bool ReadDialogFile(Input input) {
    InputFile file(input, L".dcl");
    if (!file.ok()) return false;
    ui::DclError error;
    std::unique_ptr<ui::DclFile> dialogs = ui::DclFile::Load(file.Path(), &error);
    if (!dialogs) return false;
    for (const std::wstring& name : dialogs->Names()) dialogs->Dialog(name, &error);
    return true;
}

}  // namespace zun::fuzz
