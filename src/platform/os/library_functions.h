// Libraries loaded by their first use, not with the program: most jobs need few of the libraries
// the platform stands on, and loading them all is a good part of a start.
//
// A user keeps the library's functions in a struct named after them, with a `failure` text, and
// fills it once:
//
//     #define FOO_FUNCTIONS(X) X(foo_open) X(foo_read)
//     struct FooFunctions {
//         FOO_FUNCTIONS(ZUN_LIBRARY_FUNCTION_FIELD)
//         std::string failure;
//     };
//     static const FooFunctions foo = zun::os::LoadLibraryFunctions<FooFunctions>(
//         "libfoo.so.1", [](auto& from, auto& taken) { FOO_FUNCTIONS(ZUN_TAKE_LIBRARY_FUNCTION) });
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

// Loads `file` and fills a struct of its functions: `take(from, taken)` takes each one with
// ZUN_TAKE_LIBRARY_FUNCTION, and the struct's `failure` says why the library cannot be used
// (empty when it can).
template <typename Functions, typename Take>
Functions LoadLibraryFunctions(const char* file, Take take) {
    Functions taken;
    LibraryFunctions from(file);
    take(from, taken);
    taken.failure = from.failure();
    return taken;
}

}  // namespace zun::os

// A field for one function, by its own name and type.
#define ZUN_LIBRARY_FUNCTION_FIELD(name) decltype(&::name) name = nullptr;
// Takes one function into `taken.NAME` from the LibraryFunctions named `from`.
#define ZUN_TAKE_LIBRARY_FUNCTION(name) from.Take(#name, taken.name);
