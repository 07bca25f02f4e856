// The libFuzzer entry of one fuzz target: every input goes to the reader that ZUN_FUZZ_ENTRY
// names (see fuzz_entries.h). Built only when the compiler is clang.
#include <cstddef>
#include <cstdint>

#include "fuzz_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zun::fuzz::ZUN_FUZZ_ENTRY({data, size});
    return 0;
}
