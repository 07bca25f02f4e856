// Libraries loaded by their first use, not with the program: most jobs need few of the libraries
// the platform stands on, and loading them all is a good part of a start.
//
// A user keeps the library's functions in a struct named after them and fills it once:
//
//     zun::os::LibraryFunctions from("libfoo.so.1");
//     ZUN_TAKE_LIBRARY_FUNCTION(foo_open) ZUN_TAKE_LIBRARY_FUNCTION(foo_read)
//     taken.failure = from.failure();
//
// The library is found as the loader finds any other, binds its calls as they are made, and
// stays loaded to the end of the process.
#pragma once

#include <string>

namespace zun::os {

class LibraryFunctions {
public:
    explicit LibraryFunctions(const char* file);

    // Sets `function` to the library's function of that name; null, and the failure said, when
    // the library or the function cannot be had.
    template <typename Function>
    void Take(const char* name, Function& function) {
        function = reinterpret_cast<Function>(Find(name));
    }

    // Why the library cannot be used: "cannot load FILE: ..." or "FILE does not hold NAME"
    // (the first function missing); empty when it loaded and every function taken was found.
    const std::string& failure() const { return failure_; }

private:
    void* Find(const char* name);

    std::string file_;
    void* library_ = nullptr;
    std::string failure_;
};

}  // namespace zun::os

// Takes one function into `taken.NAME` from the LibraryFunctions named `from`.
#define ZUN_TAKE_LIBRARY_FUNCTION(name) from.Take(#name, taken.name);
