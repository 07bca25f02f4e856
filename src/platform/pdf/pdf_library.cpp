// The names a program that loads the PDF library looks up in it; see pdf_library.h.
#include "platform/pdf/pdf_library.h"

#include <new>
#include <string>

extern "C" {

zun::pdf::Writer* zunPdfNewWriter() {
    return new (std::nothrow) zun::pdf::Writer();
}

zun::pdf::Extractor* zunPdfNewExtractor() {
    return new (std::nothrow) zun::pdf::Extractor();
}

const char* zunPdfReaderVersion() {
    static const std::string version = zun::pdf::Extractor::Version();
    return version.c_str();
}
}
