// Reading and writing image files through the shared codecs; see image_file.h. The codecs' row
// layouts are the data models' row layouts, so rows pass between them as they are.
#include "platform/imaging/image_file.h"

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/codecs/raster_codec.h"
#include "platform/os/file_replace.h"

namespace Atil {

namespace {

namespace cd = zun::codecs;

FileStatus FromCodec(cd::Status status) {
    switch (status) {
        case cd::Status::kOk:
            return FileStatus::kOk;
        case cd::Status::kDamaged:
            return FileStatus::kDamaged;
        case cd::Status::kUnsupported:
            return FileStatus::kUnsupported;
        case cd::Status::kBadFormat:
            return FileStatus::kNotAnImage;
        case cd::Status::kTooLarge:
            return FileStatus::kTooLarge;
        case cd::Status::kIoError:
            return FileStatus::kWriteFailed;
        case cd::Status::kNoMemory:
            return FileStatus::kNoMemory;
        case cd::Status::kTurnedPage:
            return FileStatus::kTurnedPage;
    }
    return FileStatus::kNotAnImage;
}

// Whether an image of `imageBytes` could really come from a file of `fileBytes` bytes: any image
// up to a size that is always held, larger ones only within a generous compression ratio, so a
// header that claims an absurd size takes no memory; a page this process made is held as made.
bool Plausible(std::uint64_t imageBytes, std::size_t fileBytes) {
    constexpr std::uint64_t kAlwaysHeld = std::uint64_t{1} << 26;
    constexpr std::uint64_t kMaxCompression = 4096;
    return imageBytes <= kAlwaysHeld || imageBytes / kMaxCompression <= fileBytes ||
           cd::IsOwnPageCost(imageBytes, fileBytes);
}

// The whole file, held once: the codecs read it in place.
FileStatus Load(const std::filesystem::path& path, zun::os::LargeBytes& contents) {
    if (zun::os::ReadFileContents(path, contents)) return FileStatus::kNotFound;
    return FileStatus::kOk;
}

std::span<const std::uint8_t> BytesOf(const zun::os::LargeBytes& contents) {
    return {contents.data(), contents.size()};
}

std::unique_ptr<DataModel> ModelOf(const cd::RasterInfo& info) {
    switch (info.layout) {
        case cd::PixelLayout::kBitonal:
            return std::make_unique<BitonalModel>();
        case cd::PixelLayout::kGrey8:
            return std::make_unique<GrayModel>();
        case cd::PixelLayout::kPalette8: {
            auto palette =
                std::make_unique<RgbPaletteModel>(static_cast<std::int32_t>(info.palette.size()));
            palette->setEntries(0, palette->numEntries(), info.palette.data());
            return palette;
        }
        case cd::PixelLayout::kRgba32:
            return std::make_unique<RgbModel>(32);
    }
    return nullptr;
}

FileResolution ResolutionOf(const cd::RasterInfo& info) {
    return {cd::MmPerPixelFromDpi(info.resolution.xDpi),
            cd::MmPerPixelFromDpi(info.resolution.yDpi)};
}

cd::RasterInfo InfoOf(const Image& image, const FileResolution& resolution) {
    cd::RasterInfo info;
    info.width = static_cast<std::uint32_t>(image.size().width);
    info.height = static_cast<std::uint32_t>(image.size().height);
    info.resolution = {cd::DpiFromMmPerPixel(resolution.xMmPerPixel),
                       cd::DpiFromMmPerPixel(resolution.yMmPerPixel)};
    const DataModel& model = image.dataModel();
    switch (model.dataModelType()) {
        case DataModel::kBitonalModel:
            info.layout = cd::PixelLayout::kBitonal;
            break;
        case DataModel::kGrayModel:
            info.layout = cd::PixelLayout::kGrey8;
            break;
        case DataModel::kRgbPaletteModel: {
            info.layout = cd::PixelLayout::kPalette8;
            const auto& palette = static_cast<const RgbPaletteModel&>(model);
            info.palette.resize(static_cast<std::size_t>(palette.numEntries()));
            palette.getEntries(0, palette.numEntries(), info.palette.data());
            break;
        }
        case DataModel::kRgbModel:
            info.layout = cd::PixelLayout::kRgba32;
            break;
    }
    return info;
}

// Copies pages 2 onwards of an existing multi-page TIFF after the new first page in `file`, so
// that replacing the file's image keeps the others. Each page is decoded and coded again without
// loss (G4 when bitonal, LZW otherwise). False when a page cannot be copied whole.
bool KeepOtherPages(std::span<const std::uint8_t> old, std::vector<std::uint8_t>& file) {
    std::unique_ptr<cd::RowReader> first;
    if (cd::OpenTiffPageReader(old, 0, first) != cd::Status::kOk) return true;  // not a TIFF
    const std::uint32_t pages = first->Info().pageCount;
    for (std::uint32_t page = 1; page < pages; ++page) {
        std::unique_ptr<cd::RowReader> reader;
        if (cd::OpenTiffPageReader(old, page, reader) != cd::Status::kOk) return false;
        const cd::RasterInfo& info = reader->Info();
        cd::WriteOptions options;
        options.appendPage = true;
        options.compression = info.layout == cd::PixelLayout::kBitonal ? cd::TiffCompression::kG4
                                                                       : cd::TiffCompression::kLzw;
        std::unique_ptr<cd::RowWriter> writer;
        if (cd::OpenWriter(file, cd::FileFormat::kTiff, info, options, writer) != cd::Status::kOk)
            return false;
        std::vector<std::uint8_t> row(cd::BytesPerRow(info.layout, info.width));
        for (std::uint32_t y = 0; y < info.height; ++y) {
            if (reader->ReadRow(row.data()) != cd::Status::kOk) return false;
            if (writer->WriteRow(row.data()) != cd::Status::kOk) return false;
        }
        if (writer->Finish() != cd::Status::kOk) return false;
    }
    return true;
}

}  // namespace

const char* FileStatusText(FileStatus status) {
    switch (status) {
        case FileStatus::kOk:
            return "no error";
        case FileStatus::kNotFound:
            return "the file cannot be read";
        case FileStatus::kNotAnImage:
            return "the file is not an image file that can be read";
        case FileStatus::kUnsupported:
            return "this kind of image file is not supported";
        case FileStatus::kTooLarge:
            return "the image is too large";
        case FileStatus::kDamaged:
            return "the image file is damaged; what could be read was kept";
        case FileStatus::kWriteFailed:
            return "the image file could not be written";
        case FileStatus::kWouldLosePages:
            return "the file holds several pages, and writing one image would lose the others";
        case FileStatus::kNoMemory:
            return "out of memory";
        case FileStatus::kTurnedPage:
            return cd::kTurnedPageText;
    }
    return "unknown error";
}

FileStatus ReadImageFile(const std::filesystem::path& path, Image& image,
                         FileResolution* resolution, std::int32_t* firstDamagedRow) {
    zun::os::LargeBytes bytes;
    if (const FileStatus loaded = Load(path, bytes); loaded != FileStatus::kOk) return loaded;
    std::unique_ptr<cd::RowReader> reader;
    if (const cd::Status opened = cd::OpenReader(BytesOf(bytes), cd::FileFormat::kUnknown, reader);
        opened != cd::Status::kOk)
        return FromCodec(opened);
    const cd::RasterInfo& info = reader->Info();
    if (!Plausible(std::uint64_t{cd::BytesPerRow(info.layout, info.width)} * info.height,
                   bytes.size()))
        return FileStatus::kTooLarge;
    try {
        const Size size{static_cast<std::int32_t>(info.width),
                        static_cast<std::int32_t>(info.height)};
        // A bitonal page is mostly white: it is kept packed.
        Image read = info.layout == cd::PixelLayout::kBitonal ? Image::Packed(size, *ModelOf(info))
                                                              : Image(size, *ModelOf(info));
        Image::RowPass rows(read, true);
        bool damaged = false;
        for (std::int32_t y = 0; y < read.size().height; ++y) {
            const cd::Status status = reader->ReadRow(rows.row(y));
            if (status == cd::Status::kDamaged) {
                if (!damaged && firstDamagedRow) *firstDamagedRow = y;
                damaged = true;
            } else if (status != cd::Status::kOk) {
                return FromCodec(status);
            }
        }
        rows.finish();
        image = std::move(read);
        if (resolution) *resolution = ResolutionOf(info);
        return damaged ? FileStatus::kDamaged : FileStatus::kOk;
    } catch (const std::bad_alloc&) {
        return FileStatus::kNoMemory;
    } catch (const Exception&) {
        return FileStatus::kTooLarge;
    }
}

FileStatus ProbeImageFile(const std::filesystem::path& path, FileProbe& probe) {
    zun::os::LargeBytes bytes;
    if (const FileStatus loaded = Load(path, bytes); loaded != FileStatus::kOk) return loaded;
    std::unique_ptr<cd::RowReader> reader;
    if (const cd::Status opened = cd::OpenReader(BytesOf(bytes), cd::FileFormat::kUnknown, reader);
        opened != cd::Status::kOk)
        return FromCodec(opened);
    const cd::RasterInfo& info = reader->Info();
    probe.size = {static_cast<std::int32_t>(info.width), static_cast<std::int32_t>(info.height)};
    probe.bitsPerPixel = info.layout == cd::PixelLayout::kBitonal  ? 1
                         : info.layout == cd::PixelLayout::kRgba32 ? 24
                                                                   : 8;
    probe.resolution = ResolutionOf(info);
    probe.pageCount = static_cast<std::int32_t>(info.pageCount);
    return FileStatus::kOk;
}

FileStatus WriteImageToFile(const Image& image, const std::filesystem::path& path,
                            const FileResolution& resolution) {
    if (!image.isValid()) return FileStatus::kUnsupported;
    const cd::FileFormat format = cd::FormatFromExtension(path.string());
    if (!cd::CanWrite(format)) return FileStatus::kUnsupported;
    std::vector<std::uint8_t> file;
    try {
        const cd::RasterInfo info = InfoOf(image, resolution);
        cd::WriteOptions options;
        options.compression = info.layout == cd::PixelLayout::kBitonal ? cd::TiffCompression::kG4
                                                                       : cd::TiffCompression::kLzw;
        zun::os::LargeBytes old;
        std::error_code exists;
        // Only a regular file is read: a FIFO named as the target would wait for a writer, and
        // the replacement refuses it.
        const bool replacesTiff = format == cd::FileFormat::kTiff &&
                                  std::filesystem::is_regular_file(path, exists) &&
                                  Load(path, old) == FileStatus::kOk;
        if (replacesTiff) options.replacing = BytesOf(old);
        std::unique_ptr<cd::RowWriter> writer;
        if (const cd::Status opened = cd::OpenWriter(file, format, info, options, writer);
            opened != cd::Status::kOk)
            return FromCodec(opened);
        Image::RowPass rows(image);
        for (std::int32_t y = 0; y < image.size().height; ++y)
            if (const cd::Status wrote = writer->WriteRow(rows.row(y)); wrote != cd::Status::kOk)
                return FromCodec(wrote);
        if (const cd::Status finished = writer->Finish(); finished != cd::Status::kOk)
            return FromCodec(finished);
        if (replacesTiff && !KeepOtherPages(BytesOf(old), file)) return FileStatus::kWouldLosePages;
    } catch (const std::bad_alloc&) {
        return FileStatus::kNoMemory;
    }
    const std::error_code error = zun::os::ReplaceFileContents(
        path,
        std::span<const std::byte>(reinterpret_cast<const std::byte*>(file.data()), file.size()));
    return error ? FileStatus::kWriteFailed : FileStatus::kOk;
}

}  // namespace Atil
