// A drawing through the host's DXF reader, and what was read written back as DXF text.
#include <string>

#include "fuzz_entries.h"
#include "fuzz_input.h"
#include "platform/cad/database.h"
#include "platform/cad/database_dxf.h"

namespace zun::fuzz {

bool ReadDrawing(Input input) {
    InputFile file(input, L".dxf");
    if (!file.ok()) return false;
    AcDbDatabase database(false);
    if (database.readDxfFile(file.Path().wstring().c_str()) != Acad::eOk) return false;
    std::string text;
    return cad::WriteDxfText(database, text) == Acad::eOk;
}

}  // namespace zun::fuzz
