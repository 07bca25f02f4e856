// Taking the images out of PDF documents; see pdf_extractor.h.
//
// qpdf reads the document (object streams and cross-reference streams included). A file whose
// cross-reference table is damaged, or only shifted by bytes added in front, is read through a
// table rebuilt from the objects themselves; the document then opens with a complaint that says
// so, and each page it processes is checked for objects the rebuilt table lacks (a page cut away,
// or an image or form that its content draws), which fail the page. A file too damaged for that is
// refused when it is opened rather than read in part. Processing a page first turns its inline
// images into image objects, then walks the images of its resources and, recursively, of the forms
// it uses; each image object joins the list once, in the order first met. An image that another
// listed image names as its mask (its Mask or SMask) is marked merged: it belongs to that image and
// is no picture of its own.
#include "platform/pdf/pdf_extractor.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <set>
#include <vector>

#include "platform/codecs/raster_codec.h"
#include "platform/os/file_replace.h"
#include "platform/pdf/image_stream.h"

namespace zun::pdf {

namespace {

struct ListedImage {
    QPDFObjectHandle stream;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

std::string Describe(const std::exception& error) {
    return error.what();
}

// The complaints of the reader, without the file's name, one after another.
std::string JoinWarnings(const std::vector<QPDFExc>& warnings) {
    std::string text;
    for (const QPDFExc& warning : warnings) {
        if (!text.empty()) text += "; ";
        text += warning.getMessageDetail();
    }
    return text;
}

// The names that a content stream draws with the operator Do (images and forms).
class DrawnNames final : public QPDFObjectHandle::ParserCallbacks {
public:
    void handleObject(QPDFObjectHandle object) override {
        if (object.isOperator() && object.getOperatorValue() == "Do" && last_.isName())
            names.insert(last_.getName());
        last_ = object;
    }
    void handleEOF() override {}

    std::set<std::string> names;

private:
    QPDFObjectHandle last_;
};

// The first name that the content of a page or form draws and its resources lack (an object
// the file lost); empty when there is none.
std::string MissingDrawn(QPDFPageObjectHelper holder) {
    DrawnNames drawn;
    holder.parseContents(&drawn);
    QPDFObjectHandle resources = holder.getAttribute("/Resources", false);
    QPDFObjectHandle xobjects =
        resources.isDictionary() ? resources.getKey("/XObject") : QPDFObjectHandle::newNull();
    for (const std::string& name : drawn.names)
        if (!xobjects.isDictionary() || !xobjects.getKey(name).isStream()) return name;
    return {};
}

}  // namespace

struct Extractor::Document {
    QPDF qpdf;
    std::vector<QPDFPageObjectHelper> pages;
    std::vector<ListedImage> images;
    std::set<QPDFObjGen> listed;
    std::set<QPDFObjGen> masks;
    bool repaired = false;  // read through a rebuilt cross-reference table
};

Extractor::Extractor() = default;
Extractor::~Extractor() = default;

std::int32_t Extractor::Fail(std::int32_t number, std::string message) {
    errorNumber_ = number;
    errorMessage_ = std::move(message);
    return -1;
}

void Extractor::ClearError() {
    errorNumber_ = kErrorNone;
    errorMessage_.clear();
}

std::string Extractor::Version() {
    return "qpdf " + QPDF::QPDFVersion();
}

std::int32_t Extractor::OpenDocument(const std::filesystem::path& path) {
    ClearError();
    if (document_) throw Error(kErrorSequence, "a document is already open");
    auto document = std::make_unique<Document>();
    try {
        document->qpdf.setSuppressWarnings(true);
        document->qpdf.setAttemptRecovery(true);
        const std::string name = path.string();
        document->qpdf.processFile(name.c_str());
        if (document->qpdf.isEncrypted() && !document->qpdf.allowExtractAll())
            return Fail(kErrorOpen, path.string() + ": the document does not allow extraction");
        document->pages = QPDFPageDocumentHelper(document->qpdf).getAllPages();
    } catch (const std::exception& error) {
        return Fail(kErrorOpen, Describe(error));
    }
    const std::vector<QPDFExc> warnings = document->qpdf.getWarnings();
    document->repaired = !warnings.empty();
    document_ = std::move(document);
    if (!warnings.empty()) {
        errorNumber_ = kErrorRepaired;
        errorMessage_ = JoinWarnings(warnings);
    }
    return 0;
}

void Extractor::CloseDocument() {
    document_.reset();
}

std::int32_t Extractor::PageCount() const {
    return document_ ? static_cast<std::int32_t>(document_->pages.size()) : 0;
}

std::int32_t Extractor::OpenPage(std::int32_t number) {
    ClearError();
    if (!document_) throw Error(kErrorSequence, "no document is open");
    if (number < 1 || number > PageCount())
        return Fail(kErrorPage, "there is no page " + std::to_string(number));
    Document& d = *document_;
    d.qpdf.getWarnings();
    std::string unreadContent;
    try {
        QPDFPageObjectHelper& page = d.pages[static_cast<std::size_t>(number - 1)];
        if (!page.getObjectHandle().isDictionary())
            return Fail(kErrorPage, "the page is missing from the file");
        // Images drawn inline in the content (of the page and of its forms) become image
        // objects of the document in memory, with their short key names spelt out, and so are
        // listed and decoded like the others. The file itself is not changed. Content that
        // cannot be read for them still leaves the page's image objects to be listed.
        try {
            page.externalizeInlineImages(0);
        } catch (const std::exception& error) {
            unreadContent = Describe(error);
        }
        page.forEachXObject(
            true,
            [&d](QPDFObjectHandle& object, QPDFObjectHandle&, std::string const&) {
                const QPDFObjGen id = object.getObjGen();
                for (const char* key : {"/SMask", "/Mask"}) {
                    QPDFObjectHandle mask = object.getDict().getKey(key);
                    if (mask.isStream()) d.masks.insert(mask.getObjGen());
                }
                if (!d.listed.insert(id).second) return;
                QPDFObjectHandle dictionary = object.getDict();
                QPDFObjectHandle width = dictionary.getKey("/Width");
                QPDFObjectHandle height = dictionary.getKey("/Height");
                d.images.push_back({object, width.isInteger() ? width.getIntValueAsInt() : 0,
                                    height.isInteger() ? height.getIntValueAsInt() : 0});
            },
            [](QPDFObjectHandle object) { return object.isImage(false); });
        // Content that cannot be read may have held images drawn inline; in a repaired file an
        // image or form named by the page may have been cut away. Either is a page not read
        // whole, though the images that were found stay listed.
        if (!unreadContent.empty()) return Fail(kErrorPage, unreadContent);
        if (d.repaired) {
            std::string missing = MissingDrawn(page);
            page.forEachXObject(
                true,
                [&missing](QPDFObjectHandle& form, QPDFObjectHandle&, std::string const&) {
                    if (missing.empty()) missing = MissingDrawn(QPDFPageObjectHelper(form));
                },
                [](QPDFObjectHandle object) { return object.isFormXObject(); });
            if (!missing.empty())
                return Fail(kErrorPage, "the object of " + missing + " is missing from the file");
        }
    } catch (const std::exception& error) {
        return Fail(kErrorPage, Describe(error));
    }
    const std::vector<QPDFExc> warnings = d.qpdf.getWarnings();
    if (!warnings.empty()) {
        errorNumber_ = kErrorPage;
        errorMessage_ = warnings.front().what();
    }
    return 0;
}

void Extractor::ClosePage() {}

std::int32_t Extractor::ImageCount() const {
    return document_ ? static_cast<std::int32_t>(document_->images.size()) : 0;
}

std::int32_t Extractor::MergeType(std::int32_t index) const {
    if (index < 0 || index >= ImageCount()) return kMergeNone;
    const QPDFObjGen id = document_->images[static_cast<std::size_t>(index)].stream.getObjGen();
    return document_->masks.count(id) != 0 ? kMergeConsumed : kMergeNone;
}

bool Extractor::IsSmall(std::int32_t index) const {
    if (index < 0 || index >= ImageCount()) return false;
    const ListedImage& image = document_->images[static_cast<std::size_t>(index)];
    return std::int64_t{image.width} * image.height < kSmallImagePixels;
}

std::int32_t Extractor::ImageWidth(std::int32_t index) const {
    return index >= 0 && index < ImageCount()
               ? document_->images[static_cast<std::size_t>(index)].width
               : 0;
}

std::int32_t Extractor::ImageHeight(std::int32_t index) const {
    return index >= 0 && index < ImageCount()
               ? document_->images[static_cast<std::size_t>(index)].height
               : 0;
}

std::int32_t Extractor::WriteImageFile(std::int32_t index, const std::filesystem::path& baseName,
                                       double dpi) {
    ClearError();
    if (!document_) throw Error(kErrorSequence, "no document is open");
    if (index < 0 || index >= ImageCount())
        return Fail(kErrorInput, "there is no image " + std::to_string(index));
    detail::DecodedImage image;
    std::string why;
    detail::DecodeResult result = detail::DecodeResult::kOk;
    try {
        result = detail::DecodeImageStream(
            document_->images[static_cast<std::size_t>(index)].stream, image, why);
    } catch (const std::exception& error) {
        result = detail::DecodeResult::kDamaged;
        why = Describe(error);
    }
    if (result != detail::DecodeResult::kOk)
        return Fail(
            result == detail::DecodeResult::kDamaged ? kErrorDamagedImage : kErrorUnsupportedImage,
            why);

    std::filesystem::path target = baseName;
    if (image.jpeg) {
        target += ".jpg";
        if (const std::error_code error = os::ReplaceFileContents(target, image.jpegData))
            return Fail(kErrorWrite, target.string() + ": " + error.message());
        return kImageFileJpeg;
    }
    target += ".tif";
    image.info.resolution = codecs::Resolution{dpi, dpi};
    codecs::WriteOptions options;
    options.compression = image.info.layout == codecs::PixelLayout::kBitonal
                              ? codecs::TiffCompression::kG4
                              : codecs::TiffCompression::kDeflate;
    std::vector<std::uint8_t> sink;
    std::unique_ptr<codecs::RowWriter> writer;
    codecs::Status status =
        codecs::OpenWriter(sink, codecs::FileFormat::kTiff, image.info, options, writer);
    const std::size_t stride = codecs::BytesPerRow(image.info.layout, image.info.width);
    for (std::uint32_t y = 0; status == codecs::Status::kOk && y < image.info.height; ++y)
        status = writer->WriteRow(image.rows.data() + stride * y);
    if (status == codecs::Status::kOk) status = writer->Finish();
    if (status != codecs::Status::kOk)
        return Fail(kErrorWrite, target.string() + ": " + codecs::StatusText(status));
    if (const std::error_code error = os::ReplaceFileContents(
            target, std::span(reinterpret_cast<const std::byte*>(sink.data()), sink.size())))
        return Fail(kErrorWrite, target.string() + ": " + error.message());
    return kImageFileTiff;
}

}  // namespace zun::pdf
