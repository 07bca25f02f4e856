// Images, their read pipes, pasting and pixel contexts; see image.h.
#include "platform/imaging/image.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/imaging/packed_rows.h"

namespace Atil {

// The rows, whole one after another, or packed.
struct Image::Pixels {
    zun::os::ZeroedBytes bytes;  // when not packed
    PackedRows packed;
    bool isPacked = false;
    // The band a writing pass holds unpacked, whose rows are read there and not from `packed`;
    // -1 none.
    std::int32_t openBand = -1;
    const std::uint8_t* openRows = nullptr;

    Pixels() = default;
    // A copy holds the open band's rows packed: the pass that holds them writes the original.
    Pixels(const Pixels& other)
        : bytes(other.bytes), packed(other.packed), isPacked(other.isPacked) {
        if (other.openBand >= 0) packed.PackBand(other.openBand, other.openRows);
    }
    Pixels& operator=(const Pixels&) = delete;

    // Where row y of a packed store can be read in place: in the open band, else null.
    const std::uint8_t* OpenRow(std::int32_t y, std::size_t stride) const {
        if (openBand < 0 || y / PackedRows::kBandRows != openBand) return nullptr;
        return openRows + static_cast<std::size_t>(y % PackedRows::kBandRows) * stride;
    }
};

namespace {

// The largest image this library holds.
constexpr std::int64_t kMaxImageBytes = std::int64_t{1} << 33;

std::uint32_t GetStored(DataModel::DataModelType type, const std::uint8_t* row, std::int32_t x) {
    switch (type) {
        case DataModel::kBitonalModel:
            return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case DataModel::kRgbModel: {
            std::uint32_t v;
            std::memcpy(&v, row + 4 * static_cast<std::size_t>(x), 4);
            return v;
        }
        default:
            return row[x];
    }
}

void PutStored(DataModel::DataModelType type, std::uint8_t* row, std::int32_t x,
               std::uint32_t value) {
    switch (type) {
        case DataModel::kBitonalModel: {
            const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (x & 7));
            if (value & 1)
                row[x >> 3] |= mask;
            else
                row[x >> 3] &= static_cast<std::uint8_t>(~mask);
            break;
        }
        case DataModel::kRgbModel:
            std::memcpy(row + 4 * static_cast<std::size_t>(x), &value, 4);
            break;
        default:
            row[x] = static_cast<std::uint8_t>(value);
            break;
    }
}

RgbColor Blend(RgbColor over, RgbColor under) {
    const std::uint32_t a = over >> 24;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t o = (over >> shift) & 255, u = (under >> shift) & 255;
        out |= ((o * a + u * (255 - a) + 127) / 255) << shift;
    }
    return out | (std::max(a, under >> 24) << 24);
}

// Rows of one image, read top to bottom from a window of it.
class ImageReadPipe final : public RowProviderInterface {
public:
    ImageReadPipe(std::shared_ptr<const Image::Pixels> pixels, std::size_t stride, Size imageSize,
                  const DataModel& model, Size size, Offset offset)
        : pixels_(std::move(pixels)),
          stride_(stride),
          imageSize_(imageSize),
          model_(model.clone()),
          size_(size),
          offset_(offset) {}
    std::int32_t bytesPerRow() const override {
        return static_cast<std::int32_t>(model_->bytesPerRow(size_.width));
    }
    const DataModel& dataModel() const override { return *model_; }
    void getNextRow(DataBuffer& buffer) override;
    bool isValid() const override { return true; }
    std::int32_t rowsRemaining() override { return size_.height - next_; }
    Size size() const override { return size_; }
    const void* pixelSource() const override { return pixels_.get(); }
    bool readsWholeRowsInPlace() const override {
        return offset_ == Offset{} && size_.width == imageSize_.width;
    }

private:
    // The row's bytes in the store: in place, or unpacked into `out` (when the row is wanted
    // whole there) or into the scratch row.
    const std::uint8_t* SourceRow(std::int32_t y, std::uint8_t* out, std::int64_t bytes);

    std::shared_ptr<const Image::Pixels> pixels_;
    std::size_t stride_;
    std::vector<std::uint8_t> scratch_;  // a packed row
    Size imageSize_;
    std::unique_ptr<DataModel> model_;
    Size size_;
    Offset offset_;
    std::int32_t next_ = 0;
};

const std::uint8_t* ImageReadPipe::SourceRow(std::int32_t y, std::uint8_t* out,
                                             std::int64_t bytes) {
    if (!pixels_->isPacked) return pixels_->bytes.data() + static_cast<std::size_t>(y) * stride_;
    if (const std::uint8_t* open = pixels_->OpenRow(y, stride_)) return open;
    if (offset_.x == 0 && static_cast<std::size_t>(bytes) == stride_) {
        pixels_->packed.UnpackRow(y, out);
        return out;
    }
    scratch_.resize(stride_);
    pixels_->packed.UnpackRow(y, scratch_.data());
    return scratch_.data();
}

void ImageReadPipe::getNextRow(DataBuffer& buffer) {
    if (next_ >= size_.height) return;
    const std::int64_t bytes = std::min<std::int64_t>(bytesPerRow(), buffer.bufferSize());
    std::uint8_t* out = buffer.dataPtr();
    const std::uint8_t* source = SourceRow(offset_.y + next_, out, bytes);
    ++next_;
    const auto type = model_->dataModelType();
    if (type != DataModel::kBitonalModel || offset_.x % 8 == 0) {
        const std::size_t start =
            static_cast<std::size_t>(model_->bytesPerRow(offset_.x + 1) - model_->bytesPerRow(1));
        if (out != source + start)
            std::memmove(out, source + start, static_cast<std::size_t>(bytes));
        if (type == DataModel::kBitonalModel && size_.width % 8 && bytes == bytesPerRow())
            out[bytes - 1] &= static_cast<std::uint8_t>(0xff00 >> (size_.width % 8));
        return;
    }
    std::memset(out, 0, static_cast<std::size_t>(bytes));
    for (std::int32_t x = 0; x < size_.width && x / 8 < bytes; ++x)
        PutStored(type, out, x, GetStored(type, source, offset_.x + x));
}

}  // namespace

// ---- Image ----

std::size_t Image::CheckedStride(const Size& size, const DataModel& model) {
    if (size.width <= 0 || size.height <= 0) throw Exception("Image: empty size");
    const auto stride = static_cast<std::size_t>(model.bytesPerRow(size.width));
    if (static_cast<std::int64_t>(stride) * size.height > kMaxImageBytes)
        throw Exception("Image: too large");
    return stride;
}

Image::Image(const Size& size, const DataModel& model, const ImagePixel& clearValue, std::int32_t)
    : size_(size), model_(model.clone()), stride_(CheckedStride(size, model)), clear_(clearValue) {
    pixels_ = std::make_shared<Pixels>();
    pixels_->bytes = zun::os::ZeroedBytes(stride_ * static_cast<std::size_t>(size.height));
    // The new bytes are zero, which is every model's stored value of a zero clear pixel; they
    // are not written, so the pages of a blank image cost nothing until something draws there.
    if (clear_.value() != 0) clear();
}

Image::Image(const Image& other) {
    *this = other;
}

Image& Image::operator=(const Image& other) {
    if (this == &other) return *this;
    size_ = other.size_;
    model_.reset(other.model_ ? other.model_->clone() : nullptr);
    stride_ = other.stride_;
    clear_ = other.clear_;
    pixels_ = other.pixels_ ? std::make_shared<Pixels>(*other.pixels_) : nullptr;
    return *this;
}

Image::~Image() = default;

Image Image::Packed(const Size& size, const DataModel& model) {
    Image image;
    image.stride_ = CheckedStride(size, model);
    image.size_ = size;
    image.model_.reset(model.clone());
    image.pixels_ = std::make_shared<Pixels>();
    image.pixels_->packed = PackedRows(image.stride_, size.height);
    image.pixels_->isPacked = true;
    return image;
}

bool Image::isPacked() const {
    return pixels_ && pixels_->isPacked;
}

void Image::Unpack() const {
    if (!isPacked()) return;
    const PackedRows& packed = pixels_->packed;
    zun::os::ZeroedBytes bytes(stride_ * static_cast<std::size_t>(size_.height));
    for (std::int32_t band = 0; band < packed.bandCount(); ++band) {
        std::uint8_t* rows =
            bytes.data() + static_cast<std::size_t>(packed.bandTop(band)) * stride_;
        if (band == pixels_->openBand)
            std::memcpy(rows, pixels_->openRows,
                        static_cast<std::size_t>(packed.bandRows(band)) * stride_);
        else
            packed.UnpackBand(band, rows);
    }
    // In the store itself: the read pipes made from it go on reading it.
    pixels_->bytes = std::move(bytes);
    pixels_->packed = PackedRows();
    pixels_->isPacked = false;
    pixels_->openBand = -1;
}

std::uint8_t* Image::UnpackedRow(std::int32_t y) const {
    if (!pixels_ || y < 0 || y >= size_.height) return nullptr;
    return pixels_->bytes.data() + static_cast<std::size_t>(y) * stride_;
}

// ---- Image::RowPass ----

Image::RowPass::RowPass(const Image& image) : image_(const_cast<Image*>(&image)), write_(false) {}

Image::RowPass::RowPass(Image& image, bool write) : image_(&image), write_(write) {}

Image::RowPass::~RowPass() {
    try {
        finish();
    } catch (const std::bad_alloc&) {
        // Only a pass already left by an exception comes here unfinished.
    }
}

std::uint8_t* Image::RowPass::row(std::int32_t y) {
    if (!image_->isPacked()) return image_->UnpackedRow(y);
    if (y < 0 || y >= image_->size_.height) return nullptr;
    Pixels& pixels = *image_->pixels_;
    const std::int32_t band = y / PackedRows::kBandRows;
    if (band != band_) {
        finish();
        const std::size_t bytes =
            static_cast<std::size_t>(pixels.packed.bandRows(band)) * image_->stride_;
        bandRows_.resize(bytes);
        pixels.packed.UnpackBand(band, bandRows_.data());
        band_ = band;
        if (write_) {
            // Kept as it was, so that a band left unchanged need not be packed again: a paste
            // of a few changed rows passes over every band.
            bandWas_.clear();
            if (!pixels.packed.bandIsBlank(band))
                bandWas_.assign(bandRows_.begin(), bandRows_.end());
            pixels.openBand = band;
            pixels.openRows = bandRows_.data();
        }
    }
    return bandRows_.data() +
           static_cast<std::size_t>(y - pixels.packed.bandTop(band)) * image_->stride_;
}

void Image::RowPass::finish() {
    if (band_ < 0) return;
    const std::int32_t band = band_;
    band_ = -1;
    if (!write_ || !image_->isPacked()) return;
    Pixels& pixels = *image_->pixels_;
    pixels.openBand = -1;
    // A blank band is packed again whatever it holds: finding it still blank costs as much.
    const bool unchanged = !bandWas_.empty() && bandWas_ == bandRows_;
    if (!unchanged) pixels.packed.PackBand(band, bandRows_.data());
}

const DataModel& Image::dataModel() const {
    if (!model_) throw Exception("Image: not valid");
    return *model_;
}

std::uint8_t* Image::row(std::int32_t y) {
    if (!pixels_ || y < 0 || y >= size_.height) return nullptr;
    Unpack();
    return UnpackedRow(y);
}

const std::uint8_t* Image::row(std::int32_t y) const {
    return const_cast<Image*>(this)->row(y);
}

void Image::clear() {
    if (!pixels_) return;
    // A zero clear pixel is stored as zero bytes in every model, padding bits included.
    if (clear_.value() == 0) {
        if (pixels_->isPacked)
            pixels_->packed.Clear();
        else
            pixels_->bytes.Zero();
        return;
    }
    const auto type = model_->dataModelType();
    for (std::int32_t y = 0; y < size_.height; ++y) {
        std::uint8_t* r = row(y);
        if (type == DataModel::kRgbModel) {
            for (std::int32_t x = 0; x < size_.width; ++x) PutStored(type, r, x, clear_.value());
        } else if (type == DataModel::kBitonalModel) {
            std::memset(r, (clear_.value() & 1) ? 0xff : 0, stride_);
            if (size_.width % 8)
                r[stride_ - 1] &= static_cast<std::uint8_t>(0xff00 >> (size_.width % 8));
        } else {
            std::memset(r, static_cast<int>(clear_.value() & 255), stride_);
        }
    }
}

void Image::setDataModel(const DataModel& model) {
    if (!isValid()) throw Exception("Image::setDataModel: not valid");
    const auto from = model_->dataModelType(), to = model.dataModelType();
    if (from == to) {
        model_.reset(model.clone());
        return;
    }
    Image converted(size_, model);
    for (std::int32_t y = 0; y < size_.height; ++y) {
        const std::uint8_t* source = row(y);
        std::uint8_t* out = converted.row(y);
        for (std::int32_t x = 0; x < size_.width; ++x)
            PutStored(to, out, x, model.storedOf(model_->colorOf(GetStored(from, source, x))));
    }
    *this = converted;
}

RowProviderInterface* Image::read(const Size& size, const Offset& offset) const {
    if (!isValid()) throw Exception("Image::read: not valid");
    if (size.width <= 0 || size.height <= 0 || offset.x < 0 || offset.y < 0 ||
        static_cast<std::int64_t>(offset.x) + size.width > size_.width ||
        static_cast<std::int64_t>(offset.y) + size.height > size_.height)
        throw Exception("Image::read: window outside the image");
    return new ImageReadPipe(pixels_, stride_, size_, *model_, size, offset);
}

void Image::CopyRowIn(std::uint8_t* out, const Offset& offset, const std::uint8_t* source,
                      const DataModel& model, std::int32_t width, bool blend) {
    const auto from = model.dataModelType(), to = model_->dataModelType();
    const bool sameKind = from == to;
    for (std::int32_t x = 0; x < width; ++x) {
        const std::int64_t dx = static_cast<std::int64_t>(offset.x) + x;
        if (dx < 0 || dx >= size_.width) continue;
        const std::int32_t at = static_cast<std::int32_t>(dx);
        std::uint32_t value = GetStored(from, source, x);
        if (blend && to == DataModel::kRgbModel) {
            value = Blend(model.colorOf(value), GetStored(to, out, at));
        } else if (!sameKind) {
            value = model_->storedOf(model.colorOf(value));
        }
        PutStored(to, out, at, value);
    }
}

void Image::paste(RowProviderInterface* provider, const Offset& offset, bool blend) {
    std::unique_ptr<RowProviderInterface> owned(provider);
    if (!isValid()) throw Exception("Image::paste: not valid");
    if (!provider || !provider->isValid()) throw Exception("Image::paste: provider not valid");
    const DataModel& model = provider->dataModel();
    const Size size = provider->size();
    const bool self = provider->pixelSource() == pixels_.get();
    const bool sameKind = model.dataModelType() == model_->dataModelType();
    // Rows read in place from this very image at the same place need no copy at all.
    const bool inPlace = self && offset == Offset{} && provider->readsWholeRowsInPlace() &&
                         size.width == size_.width && sameKind && !blend;
    // Read from here elsewhere: the provider keeps the pixels as they were.
    if (self && !inPlace) pixels_ = std::make_shared<Pixels>(*pixels_);
    const bool direct = sameKind && offset.x == 0 && size.width == size_.width && !blend;
    DataBuffer scratch(std::max<std::int64_t>(provider->bytesPerRow(), 1));
    std::int64_t copied = 0;
    RowPass rows(*this, true);
    for (std::int32_t i = 0; i < size.height; ++i) {
        const std::int64_t y = static_cast<std::int64_t>(offset.y) + i;
        if (y >= size_.height) break;
        if (y >= 0 && direct) {
            DataBuffer view(rows.row(static_cast<std::int32_t>(y)),
                            static_cast<std::int64_t>(stride_));
            provider->getNextRow(view);
            if (!inPlace) copied += static_cast<std::int64_t>(stride_);
            continue;
        }
        provider->getNextRow(scratch);
        if (y < 0) continue;
        CopyRowIn(rows.row(static_cast<std::int32_t>(y)), offset, scratch.dataPtr(), model,
                  size.width, blend);
        copied += provider->bytesPerRow();
    }
    rows.finish();
    lastPasteCopied_ = copied;
}

// ---- ImageContext ----

ImageContext::ImageContext(Image& image) : image_(&image) {
    if (!image.isValid()) throw Exception("ImageContext: image not valid");
}

Size ImageContext::size() const {
    return image_->size();
}
const DataModel& ImageContext::dataModel() const {
    return image_->dataModel();
}
std::uint8_t* ImageContext::row(std::int32_t y) {
    return image_->row(y);
}

namespace {
// Whether pixel (x, y) exists and the image stores pixels of `bits` bits.
bool Holds(const Image& image, std::int32_t x, std::int32_t y, std::int32_t bits) {
    if (x < 0 || y < 0 || x >= image.size().width || y >= image.size().height) return false;
    const auto type = image.dataModel().dataModelType();
    switch (bits) {
        case 1:
            return type == DataModel::kBitonalModel;
        case 8:
            return type == DataModel::kGrayModel || type == DataModel::kRgbPaletteModel;
        default:
            return type == DataModel::kRgbModel;
    }
}
}  // namespace

std::uint8_t ImageContext::get1(std::int32_t x, std::int32_t y) const {
    const std::uint8_t* r = image_->row(y);
    if (!Holds(*image_, x, y, 1)) return 0;
    return static_cast<std::uint8_t>((r[x >> 3] >> (7 - (x & 7))) & 1);
}

void ImageContext::put1(std::int32_t x, std::int32_t y, std::uint8_t bit) {
    std::uint8_t* r = image_->row(y);
    if (!Holds(*image_, x, y, 1)) return;
    PutStored(DataModel::kBitonalModel, r, x, bit);
}

std::uint8_t ImageContext::get8(std::int32_t x, std::int32_t y) const {
    const std::uint8_t* r = image_->row(y);
    if (!Holds(*image_, x, y, 8)) return 0;
    return r[x];
}

void ImageContext::put8(std::int32_t x, std::int32_t y, std::uint8_t value) {
    std::uint8_t* r = image_->row(y);
    if (!Holds(*image_, x, y, 8)) return;
    r[x] = value;
}

std::uint32_t ImageContext::get32(std::int32_t x, std::int32_t y) const {
    const std::uint8_t* r = image_->row(y);
    if (!Holds(*image_, x, y, 32)) return 0;
    return GetStored(DataModel::kRgbModel, r, x);
}

void ImageContext::put32(std::int32_t x, std::int32_t y, std::uint32_t value) {
    std::uint8_t* r = image_->row(y);
    if (!Holds(*image_, x, y, 32)) return;
    PutStored(DataModel::kRgbModel, r, x, value);
}

}  // namespace Atil
