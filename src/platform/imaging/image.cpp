// Images, their read pipes, pasting and pixel contexts; see image.h.
#include "platform/imaging/image.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace Atil {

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
    ImageReadPipe(std::shared_ptr<const void> keep, const std::uint8_t* base, std::size_t stride,
                  Size imageSize, const DataModel& model, Size size, Offset offset)
        : keep_(std::move(keep)),
          base_(base),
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
    const void* pixelSource() const override { return keep_.get(); }
    bool readsWholeRowsInPlace() const override {
        return offset_ == Offset{} && size_.width == imageSize_.width;
    }

private:
    std::shared_ptr<const void> keep_;
    const std::uint8_t* base_;
    std::size_t stride_;
    Size imageSize_;
    std::unique_ptr<DataModel> model_;
    Size size_;
    Offset offset_;
    std::int32_t next_ = 0;
};

void ImageReadPipe::getNextRow(DataBuffer& buffer) {
    if (next_ >= size_.height) return;
    const std::uint8_t* source = base_ + static_cast<std::size_t>(offset_.y + next_) * stride_;
    ++next_;
    const std::int64_t bytes = std::min<std::int64_t>(bytesPerRow(), buffer.bufferSize());
    std::uint8_t* out = buffer.dataPtr();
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

Image::Image(const Size& size, const DataModel& model, const ImagePixel& clearValue, std::int32_t)
    : size_(size), model_(model.clone()), clear_(clearValue) {
    if (size.width <= 0 || size.height <= 0) throw Exception("Image: empty size");
    stride_ = static_cast<std::size_t>(model.bytesPerRow(size.width));
    if (static_cast<std::int64_t>(stride_) * size.height > kMaxImageBytes)
        throw Exception("Image: too large");
    pixels_ = std::make_shared<Pixels>(
        Pixels{zun::os::ZeroedBytes(stride_ * static_cast<std::size_t>(size.height))});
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

const DataModel& Image::dataModel() const {
    if (!model_) throw Exception("Image: not valid");
    return *model_;
}

std::uint8_t* Image::row(std::int32_t y) {
    if (!pixels_ || y < 0 || y >= size_.height) return nullptr;
    return pixels_->bytes.data() + static_cast<std::size_t>(y) * stride_;
}

const std::uint8_t* Image::row(std::int32_t y) const {
    return const_cast<Image*>(this)->row(y);
}

void Image::clear() {
    if (!pixels_) return;
    // A zero clear pixel is stored as zero bytes in every model, padding bits included.
    if (clear_.value() == 0) {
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
    return new ImageReadPipe(pixels_, pixels_->bytes.data(), stride_, size_, *model_, size, offset);
}

void Image::CopyRowIn(std::int32_t y, const Offset& offset, const std::uint8_t* source,
                      const DataModel& model, std::int32_t width, bool blend) {
    std::uint8_t* out = row(y);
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
    for (std::int32_t i = 0; i < size.height; ++i) {
        const std::int64_t y = static_cast<std::int64_t>(offset.y) + i;
        if (y >= size_.height) break;
        if (y >= 0 && direct) {
            DataBuffer view(row(static_cast<std::int32_t>(y)), static_cast<std::int64_t>(stride_));
            provider->getNextRow(view);
            if (!inPlace) copied += static_cast<std::int64_t>(stride_);
            continue;
        }
        provider->getNextRow(scratch);
        if (y < 0) continue;
        CopyRowIn(static_cast<std::int32_t>(y), offset, scratch.dataPtr(), model, size.width,
                  blend);
        copied += provider->bytesPerRow();
    }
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
