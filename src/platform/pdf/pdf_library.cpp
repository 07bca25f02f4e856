// The names a program that loads the PDF library looks up in it; see pdf_library.h.
#include "platform/pdf/pdf_library.h"

#include <new>
#include <string>

extern "C" {

zun::pdf::WriterInterface* zunPdfNewWriter() {
    return new (std::nothrow) zun::pdf::Writer();
}

zun::pdf::ExtractorInterface* zunPdfNewExtractor() {
    return new (std::nothrow) zun::pdf::Extractor();
}

const char* zunPdfReaderVersion() {
    static const std::string version = zun::pdf::Extractor::Version();
    return version.c_str();
}
}
