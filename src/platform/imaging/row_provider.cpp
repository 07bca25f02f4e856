// Data buffers, the row provider defaults and the image filter base; see row_provider.h.
#include "platform/imaging/row_provider.h"

namespace Atil {

namespace {
constexpr std::int64_t kWordBytes = 4;
}

DataBuffer::DataBuffer(std::int64_t bytes) {
    if (bytes < 0) throw Exception("DataBuffer: negative size");
    owned_.assign(static_cast<std::size_t>((bytes + kWordBytes - 1) / kWordBytes * kWordBytes), 0);
    data_ = owned_.data();
    size_ = bytes;
}

std::uint32_t RowProviderInterface::convertColor(std::uint32_t stored,
                                                 const DataModel& from) const {
    if (from.sameLayout(dataModel())) return stored;
    return dataModel().storedOf(from.colorOf(stored));
}

void ImageFilter::connectInput(RowProviderInterface* input) {
    if (!input) throw Exception("ImageFilter: no input to connect");
    inputs_.emplace_back(input);
}

RowProviderInterface* ImageFilter::input(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= inputs_.size())
        throw Exception("ImageFilter: no input " + std::to_string(index));
    return inputs_[static_cast<std::size_t>(index)].get();
}

void ImageFilter::init(const Size& size) {
    size_ = size;
    model_.reset(inputs_.empty() ? nullptr : inputs_[0]->dataModel().clone());
    initialised_ = model_ != nullptr;
}

void ImageFilter::init(const Size& size, const DataModel& model) {
    size_ = size;
    model_.reset(model.clone());
    initialised_ = true;
}

std::int32_t ImageFilter::bytesPerRow() const {
    return model_ ? static_cast<std::int32_t>(model_->bytesPerRow(size_.width)) : 0;
}

const DataModel& ImageFilter::dataModel() const {
    if (!model_) throw Exception("ImageFilter: not initialised");
    return *model_;
}

void ImageFilter::getNextRow(DataBuffer& buffer) {
    input(0)->getNextRow(buffer);
}

bool ImageFilter::hasSpanInfo() const {
    return !inputs_.empty() && inputs_[0]->hasSpanInfo();
}

std::int32_t ImageFilter::numSpans() const {
    return inputs_.empty() ? 0 : inputs_[0]->numSpans();
}

bool ImageFilter::getNextSpan(std::int32_t& firstRow, std::int32_t& rows) {
    if (inputs_.empty()) return RowProviderInterface::getNextSpan(firstRow, rows);
    return inputs_[0]->getNextSpan(firstRow, rows);
}

void ImageFilter::restartSpans() {
    if (!inputs_.empty()) inputs_[0]->restartSpans();
}

bool ImageFilter::isValid() const {
    if (!initialised_ || inputs_.empty()) return false;
    for (const auto& in : inputs_)
        if (!in->isValid()) return false;
    return true;
}

std::int32_t ImageFilter::rowsRemaining() {
    return inputs_.empty() ? 0 : inputs_[0]->rowsRemaining();
}

std::uint32_t ImageFilter::convertColor(std::uint32_t stored, const DataModel& from) const {
    return RowProviderInterface::convertColor(stored, from);
}

const void* ImageFilter::pixelSource() const {
    return inputs_.empty() ? nullptr : inputs_[0]->pixelSource();
}

bool ImageFilter::readsWholeRowsInPlace() const {
    return !inputs_.empty() && inputs_[0]->readsWholeRowsInPlace() && size_ == inputs_[0]->size() &&
           model_ && model_->sameLayout(inputs_[0]->dataModel());
}

}  // namespace Atil
