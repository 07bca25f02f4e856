// Rows flowing out of images: the data buffer a row is delivered into, the row provider
// interface that read pipes and filters share, and the image filter base from which the
// host-side filters derive.
//
// A provider delivers its rows top to bottom, one per getNextRow, in its own data model. A filter
// is a provider that owns the providers connected to it and, by default, passes its first input's
// rows through unchanged; a derived filter changes them in its own getNextRow.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/imaging/data_model.h"

namespace Atil {

// A byte buffer for one row. It either owns its bytes (rounded up to whole 32-bit words, the
// extra bytes zero) or views bytes owned elsewhere, such as a row of the image being pasted.
class DataBuffer {
public:
    explicit DataBuffer(std::int64_t bytes);
    DataBuffer(std::uint8_t* view, std::int64_t bytes) : data_(view), size_(bytes) {}
    DataBuffer(const DataBuffer&) = delete;
    DataBuffer& operator=(const DataBuffer&) = delete;
    std::uint8_t* dataPtr() { return data_; }
    const std::uint8_t* dataPtr() const { return data_; }
    std::int64_t bufferSize() const { return size_; }

private:
    std::vector<std::uint8_t> owned_;
    std::uint8_t* data_ = nullptr;
    std::int64_t size_ = 0;
};

class RowProviderInterface {
public:
    virtual ~RowProviderInterface() = default;
    virtual std::int32_t bytesPerRow() const = 0;
    virtual const DataModel& dataModel() const = 0;
    // Delivers the next row into the buffer (which holds at least bytesPerRow bytes). After the
    // last row the buffer is left as it is.
    virtual void getNextRow(DataBuffer& buffer) = 0;
    // Span information: runs of rows that a provider knows about; none by default.
    virtual bool hasSpanInfo() const { return false; }
    virtual std::int32_t numSpans() const { return 0; }
    virtual bool getNextSpan(std::int32_t& firstRow, std::int32_t& rows) {
        firstRow = rows = 0;
        return false;
    }
    virtual void restartSpans() {}
    virtual bool isValid() const = 0;
    virtual std::int32_t rowsRemaining() = 0;
    virtual Size size() const = 0;
    // The value in this provider's model of a value stored in `from`.
    virtual std::uint32_t convertColor(std::uint32_t stored, const DataModel& from) const;

    // For the paste: the pixel store the rows come from (null when none), and whether row i of
    // the rows is row i of that store, whole, so that it need not be copied onto itself.
    virtual const void* pixelSource() const { return nullptr; }
    virtual bool readsWholeRowsInPlace() const { return false; }
};

class ImageFilter : public RowProviderInterface {
public:
    ImageFilter() = default;
    ~ImageFilter() override = default;
    ImageFilter(const ImageFilter&) = delete;
    ImageFilter& operator=(const ImageFilter&) = delete;

    // Takes the provider over; the filter destroys it.
    void connectInput(RowProviderInterface* input);
    RowProviderInterface* input(std::int32_t index) const;
    // The output's size, with the first input's data model or the one given (copied).
    void init(const Size& size);
    void init(const Size& size, const DataModel& model);

    std::int32_t bytesPerRow() const override;
    const DataModel& dataModel() const override;
    void getNextRow(DataBuffer& buffer) override;
    bool hasSpanInfo() const override;
    std::int32_t numSpans() const override;
    bool getNextSpan(std::int32_t& firstRow, std::int32_t& rows) override;
    void restartSpans() override;
    bool isValid() const override;
    std::int32_t rowsRemaining() override;
    Size size() const override { return size_; }
    std::uint32_t convertColor(std::uint32_t stored, const DataModel& from) const override;
    const void* pixelSource() const override;
    bool readsWholeRowsInPlace() const override;

private:
    std::vector<std::unique_ptr<RowProviderInterface>> inputs_;
    std::unique_ptr<DataModel> model_;
    Size size_;
    bool initialised_ = false;
};

}  // namespace Atil
