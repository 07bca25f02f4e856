// Writing PDF documents of image pages: a document is begun on a file, images are loaded from
// raster files and placed on pages, a line of text can be set in Helvetica, and ending the
// document writes the file. Bitonal images are stored CCITT Group 4 coded, the others
// Flate-compressed, so every pixel comes back as it went in.
//
// Coordinates are PDF points (1/72 inch) from the bottom left of the page. An image's size on a
// page is its physical size: pixels divided by its resolution (72 dpi when the file gives none).
//
// Failures that the caller is to report (a file that cannot be created, an image that cannot be
// loaded, a document that cannot be written) are answered with -1, and ErrorNumber and
// ErrorMessage tell why; calls out of order throw Error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zun::pdf {

class Error : public std::runtime_error {
public:
    Error(std::int32_t number, const std::string& message)
        : std::runtime_error(message), number_(number) {}
    std::int32_t Number() const { return number_; }

private:
    std::int32_t number_;
};

// Error numbers.
inline constexpr std::int32_t kErrorNone = 0;
inline constexpr std::int32_t kErrorCannotCreate = 1;
inline constexpr std::int32_t kErrorImageFile = 2;
inline constexpr std::int32_t kErrorWrite = 3;
inline constexpr std::int32_t kErrorSequence = 4;
inline constexpr std::int32_t kErrorInput = 5;

// What a caller reaches of a writer. Every member is virtual and none is defined out of line, so
// that a program that loads this library at run time (see pdf_library.h) needs none of its names.
class WriterInterface {
public:
    virtual ~WriterInterface() = default;

    // 0 when the file can be made (nothing is written before EndDocument), else -1.
    virtual std::int32_t BeginDocument(const std::filesystem::path& path) = 0;
    // An entry of the document information ("Creator", "Author"...), UTF-8 text.
    virtual void SetInfo(std::string_view key, std::string_view value) = 0;
    // Loads the first page of a raster file: an image handle, or -1.
    virtual std::int32_t LoadImage(const std::filesystem::path& file) = 0;
    virtual void BeginPage(double width, double height) = 0;
    // Places the image with its bottom left at (x, y); with `adjustPage` the page is resized to
    // hold the image exactly.
    virtual void FitImage(std::int32_t image, double x, double y, bool adjustPage) = 0;
    virtual void CloseImage(std::int32_t image) = 0;
    // A line of text in Helvetica with its baseline starting at (x, y).
    virtual void FitTextLine(std::string_view text, double x, double y, double fontSize) = 0;
    virtual void EndPage() = 0;
    // Writes the file: 0, or -1 (the file is then left as it was).
    virtual std::int32_t EndDocument() = 0;
    virtual std::int32_t PageCount() const = 0;

    virtual std::int32_t ErrorNumber() const = 0;
    virtual const std::string& ErrorMessage() const = 0;
};

class Writer final : public WriterInterface {
public:
    Writer();
    ~Writer() override;
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    std::int32_t BeginDocument(const std::filesystem::path& path) override;
    void SetInfo(std::string_view key, std::string_view value) override;
    std::int32_t LoadImage(const std::filesystem::path& file) override;
    void BeginPage(double width, double height) override;
    void FitImage(std::int32_t image, double x, double y, bool adjustPage) override;
    void CloseImage(std::int32_t image) override;
    void FitTextLine(std::string_view text, double x, double y, double fontSize) override;
    void EndPage() override;
    std::int32_t EndDocument() override;
    std::int32_t PageCount() const override;

    std::int32_t ErrorNumber() const override { return errorNumber_; }
    const std::string& ErrorMessage() const override { return errorMessage_; }

private:
    struct Document;
    std::int32_t Fail(std::int32_t number, std::string message);

    std::unique_ptr<Document> document_;
    std::int32_t errorNumber_ = kErrorNone;
    std::string errorMessage_;
};

}  // namespace zun::pdf
