// Libraries loaded by their first use; see library_functions.h.
#include "platform/os/library_functions.h"

#include <dlfcn.h>

namespace zun::os {

LibraryFunctions::LibraryFunctions(const char* file) : file_(file) {
    library_ = dlopen(file, RTLD_LAZY | RTLD_LOCAL);
    if (library_ == nullptr) {
        const char* why = dlerror();
        failure_ = "cannot load " + file_ + ": " + (why != nullptr ? why : "unknown error");
    }
}

void* LibraryFunctions::Find(const char* name) {
    if (library_ == nullptr) return nullptr;
    void* function = dlsym(library_, name);
    if (function == nullptr && failure_.empty()) failure_ = file_ + " does not hold " + name;
    return function;
}

}  // namespace zun::os
