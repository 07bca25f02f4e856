// GPDFSAVE: every raster image of the drawing written into one PDF file, one image to a page,
// each page the physical size of its image.
#pragma once

#include <cstdint>
#include <string>

#include "platform/cad/database.h"

// The PDF file offered first: the output folder and the name under which the first bitonal
// image (else the colour one) stands in the image dictionary, or "rasterImages.pdf".
std::wstring DefaultPdfFileName(const std::wstring& outputFolder, AcDbObjectId bitonalEntity,
                                AcDbObjectId colourEntity);

bool PdfOpenDocument(const std::wstring& fileName, const std::wstring& author);
// Adds a page for every image of the drawing; `count` is the number of images written to
// temporary files. 0 when the image dictionary is missing or empty.
int32_t WriteImageTempTiff(int32_t& count);
bool WriteImageDefCopy(AcDbObjectId definition, const std::wstring& fileName);
int32_t PdfWriteImagePage(const std::wstring& fileName);
// 0 when the document was written, -1 without a document, else the writer's error number.
int32_t PdfCloseDocument(int32_t count);
int32_t PdfAddNoImagesPage();

// The body of GPDFSAVE.
int32_t CmdPdfSave();
