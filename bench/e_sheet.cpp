// Loading the E sheet for the benchmarks (see e_sheet.h).
#include "e_sheet.h"

#include <cstdlib>
#include <vector>

#include "toolkit/kestrix/picture/row_access.h"

namespace zun::bench {

using namespace zun::kestrix;

// Leptonica keeps pixel 0 in the top bit of each native word, which is the big-endian value of a
// row word; the bits past the width are cleared.
TPicture* PictureFromPix(PIX* pix) {
    const uint32_t w = pixGetWidth(pix), h = pixGetHeight(pix);
    const int32_t wpl = pixGetWpl(pix);
    TPicture* picture = AllocTPicture(h, w);
    if (!picture) return nullptr;
    std::vector<TileWord> row(wpl);
    const uint32_t tail = w % 32;
    for (uint32_t y = 0; y < h; ++y) {
        const l_uint32* line = pixGetData(pix) + static_cast<size_t>(y) * wpl;
        for (int32_t i = 0; i < wpl; ++i) row[i] = RowWordFromValue(line[i]);
        if (tail) row[wpl - 1] &= RowWordFromValue(~(0xffffffffu >> tail));
        if (!PutRowWordsTPicture(picture, y, 0, row.data(), wpl)) {
            FreeTPicture(picture);
            return nullptr;
        }
    }
    picture->columnDpi = static_cast<float>(pixGetXRes(pix));
    picture->rowDpi = static_cast<float>(pixGetYRes(pix));
    return picture;
}

const ESheet& TheESheet() {
    static const ESheet sheet = [] {
        ESheet s;
        const char* path = std::getenv("ZUN_E_SHEET");
        PIX* read = path ? pixRead(path) : nullptr;
        if (!read) return s;
        s.pix = pixConvertTo1(read, 128);
        pixDestroy(&read);
        if (s.pix) s.picture = PictureFromPix(s.pix);
        return s;
    }();
    return sheet;
}

}  // namespace zun::bench
