// The PDF writer and extractor of the platform, loaded the first time a PDF job asks for one and
// kept loaded until the process ends, so that jobs without PDF files never load the libraries
// beneath them.
#pragma once

#include <memory>
#include <string>

#include "platform/pdf/pdf_extractor.h"
#include "platform/pdf/pdf_writer.h"

// A new writer or extractor; null when the library cannot be loaded (`why` then says why) or
// memory runs out (`why` empty).
std::unique_ptr<zun::pdf::WriterInterface> NewPdfWriter(std::string& why);
std::unique_ptr<zun::pdf::ExtractorInterface> NewPdfExtractor(std::string& why);
// The PDF reader's version, or what kept the library from loading.
std::string PdfReaderVersion();
