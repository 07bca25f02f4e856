// What a program that loads the PDF library at run time, rather than linking it, finds in it by
// name: a maker of each of the writer and the extractor, and the version of the PDF reading
// underneath. The caller reaches the objects made through WriterInterface and
// ExtractorInterface, and deletes them with plain `delete`, so it needs no other name of the
// library.
//
// The library stands on a long chain of others (PDF parsing, compression, cryptography) whose
// loading costs a few milliseconds, which is why a program that seldom writes or reads PDF files
// loads it when it first does.
#pragma once

#include "platform/pdf/pdf_extractor.h"
#include "platform/pdf/pdf_writer.h"

namespace zun::pdf {

inline constexpr const char* kLibraryFile = "libzun_pdf.so";
inline constexpr const char* kNewWriterName = "zunPdfNewWriter";
inline constexpr const char* kNewExtractorName = "zunPdfNewExtractor";
inline constexpr const char* kReaderVersionName = "zunPdfReaderVersion";

using NewWriterFunction = WriterInterface* (*)();
using NewExtractorFunction = ExtractorInterface* (*)();
// The text of Extractor::Version, kept by the library.
using ReaderVersionFunction = const char* (*)();

}  // namespace zun::pdf

extern "C" {
// Null when memory runs out.
zun::pdf::WriterInterface* zunPdfNewWriter();
zun::pdf::ExtractorInterface* zunPdfNewExtractor();
const char* zunPdfReaderVersion();
}
