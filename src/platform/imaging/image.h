// Images of the host's imaging library: a size, a data model and the pixel rows, read through
// read pipes, changed by pasting a row provider into them, and reached pixel by pixel through an
// image context with 1-, 8- and 32-bit access.
//
// Pasting is how every edit reaches an image, and each one pastes the whole image, so a paste
// costs next to nothing for rows that nobody changes: when the provider's rows come from a read
// pipe of the same image at the same place (possibly through filters), each row is handed to the
// provider in place, inside the image, and no row is copied. A paste may read from a pipe of the
// image it writes anywhere else too: the pipe then keeps reading the pixels as they were. Rows of
// another data model are converted, except that palette rows pasted into a palette image are
// taken as indices.
//
// A page read from a bitonal file keeps its rows packed (packed_rows.h): white costs no memory.
// Such an image is read, pasted and written band by band; handing out a row or a pixel context
// unpacks it, for good, so that what callers see through them is the same either way.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/imaging/data_model.h"
#include "platform/imaging/row_provider.h"
#include "platform/os/large_blocks.h"

namespace Atil {

// A pixel value of a given kind, for clearing images.
class ImagePixel {
public:
    explicit ImagePixel(std::int32_t pixelType = kDefaultType) : type_(pixelType) {}
    static constexpr std::int32_t kDefaultType = 6;
    void setToZero() { value_ = 0; }
    void set(std::uint32_t value) { value_ = value; }
    std::uint32_t value() const { return value_; }
    std::int32_t pixelType() const { return type_; }

private:
    std::int32_t type_;
    std::uint32_t value_ = 0;
};

class Image;

// Pixel access to an image, addressed from the top left. Each access reads or writes pixels of
// its own depth (1 bitonal, 8 grey or palette, 32 RGB); a read outside the image or of another
// depth gives 0, and such a write does nothing.
class ImageContext {
public:
    explicit ImageContext(Image& image);
    Size size() const;
    const DataModel& dataModel() const;
    std::uint8_t get1(std::int32_t x, std::int32_t y) const;
    void put1(std::int32_t x, std::int32_t y, std::uint8_t bit);
    std::uint8_t get8(std::int32_t x, std::int32_t y) const;
    void put8(std::int32_t x, std::int32_t y, std::uint8_t value);
    std::uint32_t get32(std::int32_t x, std::int32_t y) const;
    void put32(std::int32_t x, std::int32_t y, std::uint32_t value);
    // The bytes of row y (null outside the image).
    std::uint8_t* row(std::int32_t y);

private:
    Image* image_;
};

class Image {
public:
    // An image that is not valid.
    Image() = default;
    // An image of the size and model (copied), every pixel the clear value. The tile size code
    // is accepted for the host's interface; rows are kept whole.
    Image(const Size& size, const DataModel& model, const ImagePixel& clear = ImagePixel(),
          std::int32_t tileSizeCode = 0);
    Image(const Image& other);
    Image& operator=(const Image& other);
    // Takes the other's pixels over without copying them; the other is left not valid.
    Image(Image&& other) noexcept = default;
    Image& operator=(Image&& other) noexcept = default;
    ~Image();
    // An image of the size and model, every pixel zero, whose rows are kept packed.
    static Image Packed(const Size& size, const DataModel& model);
    bool isPacked() const;

    // A pass over the rows, for visiting every row without unpacking a packed image: row(y) is
    // the row's bytes until the next call or finish(), null outside the image; in a writing pass
    // what is written there stays. For an unpacked image it is the row itself; for a packed one,
    // a row of its band unpacked into the pass, packed again when the pass leaves the band, so
    // rows are cheapest taken top to bottom. Read pipes of the image see the writes, as they see
    // writes through row(). A writing pass must end with finish(), which may throw bad_alloc;
    // one left without it (by an exception) drops what it failed to pack. While a pass writes,
    // the image is changed through it alone (not through row(), a context or clear()).
    class RowPass {
    public:
        explicit RowPass(const Image& image);
        RowPass(Image& image, bool write);
        RowPass(const RowPass&) = delete;
        RowPass& operator=(const RowPass&) = delete;
        ~RowPass();
        std::uint8_t* row(std::int32_t y);
        void finish();

    private:
        Image* image_;
        bool write_;
        std::int32_t band_ = -1;  // the band unpacked in `bandRows_`, -1 none
        std::vector<std::uint8_t> bandRows_;
        std::vector<std::uint8_t> bandWas_;  // a written band as it was, empty when it was blank
    };

    bool isValid() const { return pixels_ != nullptr; }
    Size size() const { return size_; }
    const DataModel& dataModel() const;
    // Replaces the model. The new one must store pixels alike (same kind and depth), as a new
    // palette for a palette image; otherwise the pixels are converted to it.
    void setDataModel(const DataModel& model);
    std::int32_t bytesPerRow() const { return static_cast<std::int32_t>(stride_); }
    // Sets every pixel to the clear value.
    void clear();

    // A new read pipe of the window; the caller owns it (a paste or a filter may take it over).
    // Throws Exception for a window outside the image.
    RowProviderInterface* read(const Size& size, const Offset& offset) const;
    // Pastes the provider's rows with their top left at the offset, cut to the image; takes the
    // provider over. With `blend` RGB pixels are blended over the image by their alpha.
    void paste(RowProviderInterface* provider, const Offset& offset, bool blend = false);

    ImageContext* createContext() { return new ImageContext(*this); }
    // The bytes of row y; null outside the image. A packed image is unpacked first.
    std::uint8_t* row(std::int32_t y);
    const std::uint8_t* row(std::int32_t y) const;
    // Bytes copied by the last paste, for measuring that untouched rows cost nothing.
    std::int64_t lastPasteCopiedBytes() const { return lastPasteCopied_; }

private:
    friend class ImageContext;

public:
    struct Pixels;  // the pixel store, shared with the read pipes made from it

private:
    // The bytes of a row of the size and model; throws Exception for an empty or too large image.
    static std::size_t CheckedStride(const Size& size, const DataModel& model);
    // Keeps the rows whole from now on.
    void Unpack() const;
    std::uint8_t* UnpackedRow(std::int32_t y) const;
    void CopyRowIn(std::uint8_t* out, const Offset& offset, const std::uint8_t* source,
                   const DataModel& model, std::int32_t width, bool blend);

    Size size_;
    std::unique_ptr<DataModel> model_;
    std::size_t stride_ = 0;
    ImagePixel clear_;
    std::shared_ptr<Pixels> pixels_;  // shared with the read pipes made from it
    std::int64_t lastPasteCopied_ = 0;
};

}  // namespace Atil
