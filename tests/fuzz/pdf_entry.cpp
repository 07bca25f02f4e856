// A PDF document through the image extractor: its first pages processed, and the first images
// of the list written to raster files beside the input, which are removed again.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "fuzz_entries.h"
#include "fuzz_input.h"
#include "platform/pdf/pdf_extractor.h"

namespace zun::fuzz {
namespace {

constexpr std::int32_t kPagesProcessed = 3;
constexpr std::int32_t kImagesWritten = 4;
constexpr double kDpi = 200.0;

void RemoveWritten(const std::filesystem::path& base) {
    std::error_code ignored;
    for (const char* extension : {".tif", ".jpg"}) {
        std::filesystem::path written = base;
        written += extension;
        std::filesystem::remove(written, ignored);
    }
}

}  // namespace

bool ReadPdf(Input input) {
    InputFile file(input, L".pdf");
    if (!file.ok()) return false;
    pdf::Extractor extractor;
    if (extractor.OpenDocument(file.Path()) != 0) return false;
    const std::int32_t pages = std::min(extractor.PageCount(), kPagesProcessed);
    for (std::int32_t page = 1; page <= pages; ++page) {
        extractor.OpenPage(page);
        extractor.ClosePage();
    }
    std::filesystem::path base = file.Path();
    base += ".image";
    const std::int32_t images = std::min(extractor.ImageCount(), kImagesWritten);
    for (std::int32_t index = 0; index < images; ++index) {
        extractor.MergeType(index);
        extractor.IsSmall(index);
        extractor.ImageWidth(index);
        extractor.ImageHeight(index);
        extractor.WriteImageFile(index, base, kDpi);
        RemoveWritten(base);
    }
    extractor.CloseDocument();
    return true;
}

}  // namespace zun::fuzz
