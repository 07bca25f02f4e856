// A heap that runs out for tests, loaded with LD_PRELOAD: the n-th allocation from the private
// heaps of the process fails, as one would when memory is exhausted, and every other succeeds.
//
//   ZUN_TEST_HEAP_FAIL=N     the N-th private-heap allocation of the process fails (1 is the first)
//   ZUN_TEST_HEAP_COUNT=PATH at exit, the number of private-heap allocations is written to PATH
//
// The shim stands on the platform's own injection, so it fails exactly the allocations the
// toolkit and its heaps make, wherever they are in a command.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/os/private_heap.h"

namespace {

const char* gCountFile = nullptr;

void WriteCount() {
    if (std::FILE* out = std::fopen(gCountFile, "w")) {
        std::fprintf(out, "%llu\n",
                     static_cast<unsigned long long>(zun::os::HeapAllocationCount()));
        std::fclose(out);
    }
}

__attribute__((constructor)) void StartFailing() {
    if (const char* n = std::getenv("ZUN_TEST_HEAP_FAIL"))
        zun::os::FailNthHeapAllocation(std::strtoull(n, nullptr, 10));
    gCountFile = std::getenv("ZUN_TEST_HEAP_COUNT");
    if (gCountFile) std::atexit(WriteCount);
}

}  // namespace
