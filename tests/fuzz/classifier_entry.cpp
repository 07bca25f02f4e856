// A classifier file through the engine's open operation (which reads it whole), closed again.
#include "fuzz_entries.h"
#include "fuzz_input.h"
#include "toolkit/recognition/classifier.h"

namespace zun::fuzz {

bool ReadClassifier(Input input) {
    InputFile file(input, L".icr");
    if (!file.ok()) return false;
    std::int32_t fileID = 0;
    std::int32_t count = 0;
    std::int32_t reason = 0;
    if (recognition::reditOpTextICROpen(file.Narrow().c_str(), &fileID, &count, &reason) != 0)
        return false;
    recognition::reditOpTextICRClose(&fileID);
    return true;
}

}  // namespace zun::fuzz
