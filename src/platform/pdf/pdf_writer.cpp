// PDF documents of image pages; see pdf_writer.h.
//
// The document is built in memory with qpdf and written when it ends, through a replacement file
// that was opened when it began: a document that cannot be made is known at once, and a failed
// write leaves the old file as it was. An image is read row by row through the codecs and kept
// as an image stream: bitonal rows as Group 4 data (DeviceGray, 1 bit, 0 black, so a coded black
// pixel paints black), grey and palette rows one byte a pixel (DeviceGray, or Indexed over
// DeviceRGB), colour rows as RGB without alpha. A TIFF page that holds its rows as one Group 4
// strip that decodes whole, as the TIFF files written here do, gives that strip as it stands,
// the data its rows would be coded into again. Streams without a filter of their own are
// Flate-compressed by the writer.
#include "platform/pdf/pdf_writer.h"

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <charconv>
#include <map>
#include <optional>
#include <vector>

#include "platform/codecs/ccitt_stream.h"
#include "platform/codecs/raster_codec.h"
#include "platform/os/file_replace.h"

namespace zun::pdf {

namespace {

constexpr double kPointsPerInch = 72.0;

struct LoadedImage {
    QPDFObjectHandle stream;
    double width = 0;   // points
    double height = 0;  // points
};

struct Page {
    double width = 0;
    double height = 0;
    std::string content;
    std::map<std::string, QPDFObjectHandle> images;  // resource name -> image stream
    bool usesFont = false;
};

// A number of a content stream: fixed point, whatever the process's locale.
std::string Number(double value) {
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 4);
    return std::string(text, result.ptr);
}

// A PDF literal string of the text, for the WinAnsi encoding of the standard font: printable
// ASCII kept, the delimiters escaped, anything else as '?'.
std::string LiteralString(std::string_view text) {
    std::string result = "(";
    for (const char c : text) {
        if (c == '(' || c == ')' || c == '\\') {
            result += '\\';
            result += c;
        } else if (c >= 0x20 && c < 0x7f) {
            result += c;
        } else {
            result += '?';
        }
    }
    return result + ")";
}

double PointsOf(std::uint32_t pixels, double dpi) {
    return pixels * kPointsPerInch / (dpi > 0 ? dpi : kPointsPerInch);
}

// The image's pixels as the data of an image stream, and the keys that describe them.
struct ImageData {
    std::string bytes;
    QPDFObjectHandle colourSpace;
    std::int32_t bitsPerComponent = 8;
    bool group4 = false;
};

// Bitonal data with the keys of a Group 4 coded image stream.
void SetGroup4(ImageData& data) {
    data.colourSpace = QPDFObjectHandle::newName("/DeviceGray");
    data.bitsPerComponent = 1;
    data.group4 = true;
}

codecs::Status ReadImageData(codecs::RowReader& reader, ImageData& data) {
    const codecs::RasterInfo& info = reader.Info();
    std::vector<std::uint8_t> row(codecs::BytesPerRow(info.layout, info.width));
    // The whole page is held once, in room taken before the first row.
    std::vector<std::uint8_t> bitonal;
    if (info.layout == codecs::PixelLayout::kBitonal)
        bitonal.reserve(row.size() * info.height);
    else
        data.bytes.reserve((info.layout == codecs::PixelLayout::kRgba32
                                ? 3 * std::size_t{info.width}
                                : row.size()) *
                           info.height);
    for (std::uint32_t y = 0; y < info.height; ++y) {
        const codecs::Status status = reader.ReadRow(row.data());
        if (status != codecs::Status::kOk) return status;
        switch (info.layout) {
            case codecs::PixelLayout::kBitonal:
                bitonal.insert(bitonal.end(), row.begin(), row.end());
                break;
            case codecs::PixelLayout::kGrey8:
            case codecs::PixelLayout::kPalette8:
                data.bytes.append(reinterpret_cast<const char*>(row.data()), row.size());
                break;
            case codecs::PixelLayout::kRgba32:
                for (std::uint32_t x = 0; x < info.width; ++x)
                    data.bytes.append(reinterpret_cast<const char*>(&row[4 * x]), 3);
                break;
        }
    }
    switch (info.layout) {
        case codecs::PixelLayout::kBitonal: {
            std::vector<std::uint8_t> coded;
            const codecs::Status status = codecs::EncodeG4(bitonal, info.width, info.height, coded);
            if (status != codecs::Status::kOk) return status;
            data.bytes.assign(coded.begin(), coded.end());
            SetGroup4(data);
            break;
        }
        case codecs::PixelLayout::kGrey8:
            data.colourSpace = QPDFObjectHandle::newName("/DeviceGray");
            break;
        case codecs::PixelLayout::kPalette8: {
            std::string lookup;
            for (const std::uint32_t entry : info.palette) {
                lookup += static_cast<char>(entry & 0xff);
                lookup += static_cast<char>((entry >> 8) & 0xff);
                lookup += static_cast<char>((entry >> 16) & 0xff);
            }
            if (lookup.empty()) lookup.assign(3, '\0');
            data.colourSpace = QPDFObjectHandle::newArray();
            data.colourSpace.appendItem(QPDFObjectHandle::newName("/Indexed"));
            data.colourSpace.appendItem(QPDFObjectHandle::newName("/DeviceRGB"));
            data.colourSpace.appendItem(
                QPDFObjectHandle::newInteger(static_cast<long long>(lookup.size() / 3) - 1));
            data.colourSpace.appendItem(QPDFObjectHandle::newString(lookup));
            break;
        }
        case codecs::PixelLayout::kRgba32:
            data.colourSpace = QPDFObjectHandle::newName("/DeviceRGB");
            break;
    }
    return codecs::Status::kOk;
}

}  // namespace

struct Writer::Document {
    QPDF qpdf;
    os::ReplacementFile file;
    QPDFObjectHandle info;
    std::map<std::int32_t, LoadedImage> images;
    std::int32_t nextImage = 0;
    std::optional<Page> page;
    std::int32_t pages = 0;
};

Writer::Writer() = default;
Writer::~Writer() = default;

std::int32_t Writer::Fail(std::int32_t number, std::string message) {
    errorNumber_ = number;
    errorMessage_ = std::move(message);
    return -1;
}

std::int32_t Writer::BeginDocument(const std::filesystem::path& path) {
    if (document_) throw Error(kErrorSequence, "a document is already open");
    auto document = std::make_unique<Document>();
    if (const std::error_code error = document->file.Open(path))
        return Fail(kErrorCannotCreate, "cannot create " + path.string() + ": " + error.message());
    try {
        document->qpdf.emptyPDF();
        document->info = document->qpdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        document->qpdf.getTrailer().replaceKey("/Info", document->info);
    } catch (const std::exception& error) {
        return Fail(kErrorCannotCreate, error.what());
    }
    document_ = std::move(document);
    errorNumber_ = kErrorNone;
    errorMessage_.clear();
    return 0;
}

void Writer::SetInfo(std::string_view key, std::string_view value) {
    if (!document_) throw Error(kErrorSequence, "no document is open");
    if (key.empty()) throw Error(kErrorInput, "an information entry needs a key");
    document_->info.replaceKey("/" + std::string(key),
                               QPDFObjectHandle::newUnicodeString(std::string(value)));
}

std::int32_t Writer::LoadImage(const std::filesystem::path& file) {
    if (!document_) throw Error(kErrorSequence, "no document is open");
    std::string contents;
    if (const std::error_code error = os::ReadFileContents(file, contents))
        return Fail(kErrorImageFile, "cannot read " + file.string() + ": " + error.message());
    const std::span<const std::uint8_t> bytes(
        reinterpret_cast<const std::uint8_t*>(contents.data()), contents.size());
    std::unique_ptr<codecs::RowReader> reader;
    codecs::Status status = codecs::OpenReader(bytes, codecs::FileFormat::kUnknown, reader);
    ImageData data;
    std::span<const std::uint8_t> coded;
    if (status == codecs::Status::kOk &&
        reader->Info().compression == codecs::TiffCompression::kG4 &&
        codecs::FindWholeG4Page(bytes, coded) == codecs::Status::kOk) {
        // Group 4 data that decode whole are the stream's data as they stand.
        data.bytes.assign(reinterpret_cast<const char*>(coded.data()), coded.size());
        SetGroup4(data);
    } else if (status == codecs::Status::kOk) {
        status = ReadImageData(*reader, data);
    }
    if (status != codecs::Status::kOk)
        return Fail(kErrorImageFile, file.string() + ": " + codecs::StatusText(status));
    const codecs::RasterInfo& info = reader->Info();

    QPDFObjectHandle stream = QPDFObjectHandle::newStream(&document_->qpdf);
    QPDFObjectHandle filter = QPDFObjectHandle::newNull();
    QPDFObjectHandle parameters = QPDFObjectHandle::newNull();
    if (data.group4) {
        filter = QPDFObjectHandle::newName("/CCITTFaxDecode");
        parameters = QPDFObjectHandle::newDictionary();
        parameters.replaceKey("/K", QPDFObjectHandle::newInteger(-1));
        parameters.replaceKey("/Columns", QPDFObjectHandle::newInteger(info.width));
        parameters.replaceKey("/Rows", QPDFObjectHandle::newInteger(info.height));
    }
    stream.replaceStreamData(data.bytes, filter, parameters);
    QPDFObjectHandle dictionary = stream.getDict();
    dictionary.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dictionary.replaceKey("/Width", QPDFObjectHandle::newInteger(info.width));
    dictionary.replaceKey("/Height", QPDFObjectHandle::newInteger(info.height));
    dictionary.replaceKey("/ColorSpace", data.colourSpace);
    dictionary.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(data.bitsPerComponent));

    const std::int32_t handle = document_->nextImage++;
    document_->images[handle] = LoadedImage{stream, PointsOf(info.width, info.resolution.xDpi),
                                            PointsOf(info.height, info.resolution.yDpi)};
    return handle;
}

void Writer::BeginPage(double width, double height) {
    if (!document_) throw Error(kErrorSequence, "no document is open");
    if (document_->page) throw Error(kErrorSequence, "a page is already open");
    if (!(width > 0) || !(height > 0)) throw Error(kErrorInput, "a page needs a positive size");
    document_->page = Page{width, height, {}, {}, false};
}

void Writer::FitImage(std::int32_t image, double x, double y, bool adjustPage) {
    if (!document_ || !document_->page) throw Error(kErrorSequence, "no page is open");
    const auto found = document_->images.find(image);
    if (found == document_->images.end()) throw Error(kErrorInput, "no such image");
    Page& page = *document_->page;
    const LoadedImage& loaded = found->second;
    const std::string name = "Im" + std::to_string(page.images.size());
    page.images[name] = loaded.stream;
    page.content += "q " + Number(loaded.width) + " 0 0 " + Number(loaded.height) + " " +
                    Number(x) + " " + Number(y) + " cm /" + name + " Do Q\n";
    if (adjustPage) {
        page.width = x + loaded.width;
        page.height = y + loaded.height;
    }
}

void Writer::CloseImage(std::int32_t image) {
    if (!document_) throw Error(kErrorSequence, "no document is open");
    // The stream stays in the document for the pages that show it.
    document_->images.erase(image);
}

void Writer::FitTextLine(std::string_view text, double x, double y, double fontSize) {
    if (!document_ || !document_->page) throw Error(kErrorSequence, "no page is open");
    Page& page = *document_->page;
    page.usesFont = true;
    page.content += "BT /F1 " + Number(fontSize) + " Tf " + Number(x) + " " + Number(y) + " Td " +
                    LiteralString(text) + " Tj ET\n";
}

void Writer::EndPage() {
    if (!document_ || !document_->page) throw Error(kErrorSequence, "no page is open");
    const Page page = std::move(*document_->page);
    document_->page.reset();
    QPDF& qpdf = document_->qpdf;
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    if (!page.images.empty()) {
        QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
        for (const auto& [name, stream] : page.images) xobjects.replaceKey("/" + name, stream);
        resources.replaceKey("/XObject", xobjects);
    }
    if (page.usesFont) {
        QPDFObjectHandle font = QPDFObjectHandle::parse(
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/F1", qpdf.makeIndirectObject(font));
        resources.replaceKey("/Font", fonts);
    }
    QPDFObjectHandle box = QPDFObjectHandle::newArray();
    for (const double value : {0.0, 0.0, page.width, page.height})
        box.appendItem(QPDFObjectHandle::newReal(value, 4));
    QPDFObjectHandle dictionary = QPDFObjectHandle::newDictionary();
    dictionary.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    dictionary.replaceKey("/MediaBox", box);
    dictionary.replaceKey("/Resources", resources);
    dictionary.replaceKey("/Contents", QPDFObjectHandle::newStream(&qpdf, page.content));
    QPDFPageDocumentHelper(qpdf).addPage(QPDFPageObjectHelper(qpdf.makeIndirectObject(dictionary)),
                                         false);
    ++document_->pages;
}

std::int32_t Writer::PageCount() const {
    return document_ ? document_->pages : 0;
}

std::int32_t Writer::EndDocument() {
    if (!document_) throw Error(kErrorSequence, "no document is open");
    if (document_->page) throw Error(kErrorSequence, "a page is still open");
    std::unique_ptr<Document> document = std::move(document_);
    try {
        QPDFWriter writer(document->qpdf);
        writer.setOutputMemory();
        writer.setCompressStreams(true);
        writer.write();
        const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
        const std::span<const std::byte> bytes(
            reinterpret_cast<const std::byte*>(buffer->getBuffer()), buffer->getSize());
        if (!document->file.Write(bytes))
            return Fail(kErrorWrite, "cannot write " + document->file.Target().string());
    } catch (const std::exception& error) {
        return Fail(kErrorWrite, error.what());
    }
    if (const std::error_code error = document->file.Commit())
        return Fail(kErrorWrite,
                    "cannot write " + document->file.Target().string() + ": " + error.message());
    return 0;
}

}  // namespace zun::pdf
