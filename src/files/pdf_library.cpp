// Loading the platform's PDF library; see pdf_library.h.
#include "files/pdf_library.h"

#include <dlfcn.h>
#include <link.h>

#include <filesystem>

#include "platform/os/paths.h"
#include "platform/pdf/pdf_library.h"

namespace {

struct PdfLibraryState {
    bool tried = false;
    std::string failure;  // why the library could not be loaded; empty once it is
    zun::pdf::NewWriterFunction newWriter = nullptr;
    zun::pdf::NewExtractorFunction newExtractor = nullptr;
    zun::pdf::ReaderVersionFunction readerVersion = nullptr;
};

PdfLibraryState& Library() {
    static PdfLibraryState state;
    return state;
}

template <typename Function>
Function Find(void* library, const char* name, std::string& failure) {
    auto function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function && failure.empty())
        failure = std::string(zun::pdf::kLibraryFile) + " does not hold " + name;
    return function;
}

// The PDF library lies in the folder of the platform's shared libraries: the lib/ folder beside
// the host, which holds the platform itself, or, in a program that links the platform as a
// library, the folder that library was loaded from. The caller's run path alone would not do
// where dlopen itself is wrapped (as the address sanitizer wraps it).
std::string LibraryPath() {
    Dl_info info{};
    link_map* object = nullptr;
    const auto platformFunction = &zun::os::PrivateTempFolder;
    if (dladdr1(reinterpret_cast<const void*>(platformFunction), &info,
                reinterpret_cast<void**>(&object), RTLD_DL_LINKMAP) == 0 ||
        object == nullptr)
        return zun::pdf::kLibraryFile;
    // The running program's own entry has no name.
    const bool inProgram = object->l_name == nullptr || object->l_name[0] == '\0';
    if (inProgram) {
        const std::filesystem::path program = zun::os::ExecutablePath();
        if (program.empty()) return zun::pdf::kLibraryFile;
        return (program.parent_path() / "lib" / zun::pdf::kLibraryFile).string();
    }
    const std::filesystem::path folder = std::filesystem::path(object->l_name).parent_path();
    return (folder / zun::pdf::kLibraryFile).string();
}

// The loaded library; false, with the reason in the state, when it cannot be had. A failure is
// not retried: the files it stands on do not appear while the process runs.
bool LoadLibrary() {
    PdfLibraryState& state = Library();
    if (state.tried) return state.failure.empty();
    state.tried = true;
    void* library = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        state.failure = std::string("cannot load ") + zun::pdf::kLibraryFile + ": " +
                        (why ? why : "unknown error");
        return false;
    }
    state.newWriter =
        Find<zun::pdf::NewWriterFunction>(library, zun::pdf::kNewWriterName, state.failure);
    state.newExtractor =
        Find<zun::pdf::NewExtractorFunction>(library, zun::pdf::kNewExtractorName, state.failure);
    state.readerVersion =
        Find<zun::pdf::ReaderVersionFunction>(library, zun::pdf::kReaderVersionName, state.failure);
    return state.failure.empty();
}

}  // namespace

std::unique_ptr<zun::pdf::WriterInterface> NewPdfWriter(std::string& why) {
    why.clear();
    if (!LoadLibrary()) {
        why = Library().failure;
        return nullptr;
    }
    return std::unique_ptr<zun::pdf::WriterInterface>(Library().newWriter());
}

std::unique_ptr<zun::pdf::ExtractorInterface> NewPdfExtractor(std::string& why) {
    why.clear();
    if (!LoadLibrary()) {
        why = Library().failure;
        return nullptr;
    }
    return std::unique_ptr<zun::pdf::ExtractorInterface>(Library().newExtractor());
}

std::string PdfReaderVersion() {
    if (!LoadLibrary()) return Library().failure;
    return Library().readerVersion();
}
