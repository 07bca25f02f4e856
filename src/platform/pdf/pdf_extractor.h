// Taking the raster images out of PDF documents. A document is opened, its pages are processed
// one by one, which builds the document's image list (each image once, however many pages or
// forms show it), and each listed image can then be written to a raster file: a TIFF (bitonal
// images Group 4 coded) or, for an image stored as JPEG data, that data as a JPEG file.
//
// The images are read as other programs store them: Flate, LZW, run-length and ASCII coded data
// (with or without predictors), CCITT Group 3 and Group 4 data, JPEG data; grey, RGB, CMYK,
// ICC-based, calibrated, separation and indexed colour; stencil masks; images inside forms;
// images drawn inline in a page's content; and documents whose objects lie in object streams.
// JPEG 2000 and JBIG2 data are not read: writing such an image fails, and the message names the
// coding.
//
// Failures are answered with -1 (WriteImageFile, OpenDocument, OpenPage), and ErrorNumber and
// ErrorMessage tell why; a page that opened with complaints keeps a non-zero ErrorNumber, and so
// does a document that could only be read through a rebuilt cross-reference table
// (kErrorRepaired).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/pdf/pdf_writer.h"

namespace zun::pdf {

// What WriteImageFile wrote.
inline constexpr std::int32_t kImageFileTiff = 10;
inline constexpr std::int32_t kImageFileJpeg = 20;

// How a listed image takes part in the page: on its own, or merged into another image (the
// mask of another image, which is no picture of its own).
inline constexpr std::int32_t kMergeNone = 0;
inline constexpr std::int32_t kMergeConsumed = 2;

// Images of fewer pixels than this count as small (rules, bullets, dots), not as pictures.
inline constexpr std::int64_t kSmallImagePixels = 64;

// Error numbers besides the writer's.
inline constexpr std::int32_t kErrorOpen = 10;
inline constexpr std::int32_t kErrorPage = 11;
inline constexpr std::int32_t kErrorUnsupportedImage = 12;
inline constexpr std::int32_t kErrorDamagedImage = 13;
inline constexpr std::int32_t kErrorRepaired = 14;

// What a caller reaches of an extractor; see WriterInterface.
class ExtractorInterface {
public:
    virtual ~ExtractorInterface() = default;

    // 0, or -1 for a file that is missing, not a PDF, damaged beyond repair or encrypted.
    virtual std::int32_t OpenDocument(const std::filesystem::path& path) = 0;
    virtual void CloseDocument() = 0;
    virtual std::int32_t PageCount() const = 0;
    // Processes page `number` (1 is the first): its images join the list. 0, or -1 when the page,
    // or a part of it that may hold images, cannot be read; the images found are listed all the
    // same.
    virtual std::int32_t OpenPage(std::int32_t number) = 0;
    virtual void ClosePage() = 0;

    virtual std::int32_t ImageCount() const = 0;
    virtual std::int32_t MergeType(std::int32_t index) const = 0;
    virtual bool IsSmall(std::int32_t index) const = 0;
    virtual std::int32_t ImageWidth(std::int32_t index) const = 0;
    virtual std::int32_t ImageHeight(std::int32_t index) const = 0;
    // Writes image `index` (0 is the first) to `baseName` with the extension of its kind
    // (".tif" or ".jpg") added, a TIFF stating `dpi`; the kind, or -1. An existing file of that
    // name is replaced whole.
    virtual std::int32_t WriteImageFile(std::int32_t index, const std::filesystem::path& baseName,
                                        double dpi) = 0;

    virtual std::int32_t ErrorNumber() const = 0;
    virtual const std::string& ErrorMessage() const = 0;
};

class Extractor final : public ExtractorInterface {
public:
    Extractor();
    ~Extractor() override;
    Extractor(const Extractor&) = delete;
    Extractor& operator=(const Extractor&) = delete;

    // The release of the PDF reading underneath, for reports of files it cannot open.
    static std::string Version();

    std::int32_t OpenDocument(const std::filesystem::path& path) override;
    void CloseDocument() override;
    std::int32_t PageCount() const override;
    std::int32_t OpenPage(std::int32_t number) override;
    void ClosePage() override;

    std::int32_t ImageCount() const override;
    std::int32_t MergeType(std::int32_t index) const override;
    bool IsSmall(std::int32_t index) const override;
    std::int32_t ImageWidth(std::int32_t index) const override;
    std::int32_t ImageHeight(std::int32_t index) const override;
    std::int32_t WriteImageFile(std::int32_t index, const std::filesystem::path& baseName,
                                double dpi) override;

    std::int32_t ErrorNumber() const override { return errorNumber_; }
    const std::string& ErrorMessage() const override { return errorMessage_; }

private:
    struct Document;
    std::int32_t Fail(std::int32_t number, std::string message);
    void ClearError();

    std::unique_ptr<Document> document_;
    std::int32_t errorNumber_ = kErrorNone;
    std::string errorMessage_;
};

}  // namespace zun::pdf
