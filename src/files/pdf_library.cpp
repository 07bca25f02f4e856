// Loading the platform's PDF library; see pdf_library.h.
#include "files/pdf_library.h"

#include <dlfcn.h>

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

// The PDF library lies beside the other libraries of the platform: it is looked for where the
// one that holds the paths of the process was loaded from. The caller's run path alone would not
// do where dlopen itself is wrapped (as the address sanitizer wraps it).
std::string LibraryPath() {
    Dl_info info{};
    const auto platformFunction = &zun::os::PrivateTempFolder;
    if (dladdr(reinterpret_cast<const void*>(platformFunction), &info) == 0 ||
        info.dli_fname == nullptr)
        return zun::pdf::kLibraryFile;
    const std::filesystem::path folder = std::filesystem::path(info.dli_fname).parent_path();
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
