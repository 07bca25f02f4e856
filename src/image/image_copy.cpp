// The copy of a host image into the toolkit; see image_copy.h.
//
// A failed row is reported and fails the copy (the remaining rows are still sent, so the picture
// holds as much as could be copied), because a picture that silently lacks rows would reach the
// file at the next save.
#include "image/image_copy.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "image/toolkit_wrappers.h"
#include "platform/cad/database_image.h"
#include "platform/cad/editor.h"
#include "platform/imaging/image.h"
#include "shell/error_report.h"

namespace {

constexpr int32_t kBitsPerWord = 32;

}  // namespace

int32_t IsmCopyImageToToolkit(AcDbObjectId id, int32_t) {
    AcDbRasterImageDef* definition = nullptr;
    const Acad::ErrorStatus open = acdbOpenObject(definition, id, AcDb::kForWrite);
    if (open != Acad::eOk) {
        acutPrintf(L" Can't open image def for write: %s \n", acadErrorStatusText(open));
        return 0;
    }
    Atil::Image* image = nullptr;
    const Acad::ErrorStatus status = definition->openImage(image);
    if (status != Acad::eOk || !image) {
        definition->close();
        acutPrintf(L" Can't open image (IeImg): %s \n", acadErrorStatusText(status));
        return 0;
    }
    if (!image->isValid()) {
        acutPrintf(L"\n pImage not valid\n");
        definition->closeImage();
        definition->close();
        return 0;
    }
    const Atil::Size size = image->size();
    std::unique_ptr<Atil::RowProviderInterface> pipe;
    try {
        pipe.reset(image->read(size, Atil::Offset{0, 0}));
    } catch (const Atil::Exception&) {
        pipe.reset();
    }
    if (!pipe || !pipe->isValid()) {
        acutPrintf(pipe ? L"\n Pipe is not valid\n" : L"\n Failed to create pipe\n");
        definition->closeImage();
        definition->close();
        return 0;
    }
    // The toolkit reads whole 32-bit words: the buffer holds at least (width + 31) / 32 of them.
    const int64_t words = (static_cast<int64_t>(size.width) + kBitsPerWord - 1) / kBitsPerWord;
    const int64_t bytes = std::max<int64_t>(pipe->bytesPerRow(), words * 4);
    // A bitonal row whose bytes fill whole words is what the toolkit reads: it goes in from the
    // image's own rows, without a copy (the toolkit clears the bits past the width).
    const bool inPlace = image->dataModel().dataModelType() == Atil::DataModel::kBitonalModel &&
                         pipe->readsWholeRowsInPlace() && image->bytesPerRow() == words * 4;
    Atil::DataBuffer buffer(inPlace ? 1 : bytes);
    Atil::Image::RowPass rows(*image);
    int32_t failedStatus = 0;
    for (int32_t row = 0; row < size.height; ++row) {
        uint8_t* bytesOfRow = nullptr;
        if (inPlace) {
            bytesOfRow = rows.row(row);
        } else {
            pipe->getNextRow(buffer);
            bytesOfRow = buffer.dataPtr();
        }
        const int32_t put = WriteImageRow(row, reinterpret_cast<uint32_t*>(bytesOfRow));
        if (put != 0 && failedStatus == 0) failedStatus = put;
    }
    pipe.reset();
    definition->closeImage();
    definition->close();
    if (failedStatus != 0) {
        ReportError(failedStatus);
        return 0;
    }
    return 1;
}

int32_t IsmImageMatchesToolkit(AcDbObjectId id, bool* inked) {
    *inked = false;
    AcDbRasterImageDef* definition = nullptr;
    if (acdbOpenObject(definition, id, AcDb::kForRead) != Acad::eOk) return 0;
    Atil::Image* image = nullptr;
    if (definition->openImage(image) != Acad::eOk || !image || !image->isValid() ||
        image->dataModel().dataModelType() != Atil::DataModel::kBitonalModel) {
        definition->close();
        return 0;
    }
    reditStatus picture;
    const Atil::Size size = image->size();
    const bool sameSize = RasterEdit(REDIT_STATUS, &picture) == REDIT_OK &&
                          picture.width == size.width && picture.height == size.height;
    int32_t matches = sameSize ? 1 : 0;
    // A row of the picture reads as the host's row bytes; the bits past the width are not
    // compared.
    const int64_t words = (static_cast<int64_t>(size.width) + kBitsPerWord - 1) / kBitsPerWord;
    std::vector<uint32_t> row(static_cast<size_t>(std::max<int64_t>(words, 1)));
    const int32_t wholeBytes = size.width / 8;
    const auto lastMask = static_cast<uint8_t>(0xff00u >> (size.width % 8));
    uint8_t ink = 0;
    Atil::Image::RowPass rows(*image);
    for (int32_t y = 0; matches && y < size.height; ++y) {
        reditRow packet;
        packet.row = y;
        packet.words = row.data();
        const uint8_t* host = rows.row(y);
        if (RasterEdit(REDIT_GET_ROW, &packet) != REDIT_OK || !host) {
            matches = 0;
            break;
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(row.data());
        if (std::memcmp(bytes, host, static_cast<size_t>(wholeBytes)) != 0 ||
            (lastMask && ((bytes[wholeBytes] ^ host[wholeBytes]) & lastMask))) {
            matches = 0;
            break;
        }
        for (int32_t i = 0; i < wholeBytes && !ink; ++i) ink |= host[i];
        if (lastMask) ink |= host[wholeBytes] & lastMask;
    }
    definition->closeImage();
    definition->close();
    *inked = ink != 0;
    return matches;
}
