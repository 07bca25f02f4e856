#include "toolkit/kestrix/rast/picture_text.h"

#include <stdexcept>

#include "toolkit/kestrix/picture/row_access.h"

namespace zun::kestrix::test {

TPicture* BlankPicture(int height, int width) {
    TPicture* p = AllocTPicture(static_cast<uint32_t>(height), static_cast<uint32_t>(width));
    if (p == nullptr) throw std::runtime_error("no picture");
    p->rowDpi = p->columnDpi = 200.0f;
    return p;
}

TPicture* Picture(const std::vector<std::string>& rows) {
    TPicture* p = BlankPicture(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == '#') SetBlack(p, static_cast<int>(x), static_cast<int>(y));
    return p;
}

bool Black(const TPicture* picture, int x, int y) {
    return PixelIsWhiteTPicture(picture, x, y) == 0;
}

void SetBlack(TPicture* picture, int x, int y) {
    PutRowSpanTPicture(picture, static_cast<uint32_t>(y), static_cast<uint32_t>(x),
                       static_cast<uint32_t>(x), kBlack);
}

void FillBox(TPicture* picture, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
        PutRowSpanTPicture(picture, static_cast<uint32_t>(y), static_cast<uint32_t>(x0),
                           static_cast<uint32_t>(x1), kBlack);
}

std::vector<std::string> Text(const TPicture* picture) {
    std::vector<std::string> rows;
    for (uint32_t y = 0; y < picture->height; ++y) {
        std::string row;
        for (uint32_t x = 0; x < picture->width; ++x)
            row += Black(picture, static_cast<int>(x), static_cast<int>(y)) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

long BlackCount(const TPicture* picture) {
    long n = 0;
    for (unsigned char b : Bytes(picture)) n += b;
    return n;
}

std::vector<unsigned char> Bytes(const TPicture* picture) {
    std::vector<unsigned char> out;
    out.reserve(static_cast<std::size_t>(picture->height) * picture->width);
    std::vector<int32_t> runs(picture->width + 8);
    for (uint32_t y = 0; y < picture->height; ++y) {
        std::size_t base = out.size();
        out.resize(base + picture->width, 0);
        if (picture->width == 0) continue;
        GetRowRunsTPicture(picture, y, runs.data(), 0, picture->width - 1, nullptr);
        for (const int32_t* r = runs.data(); r[0] != -1; r += 2)
            for (int32_t x = r[0]; x < r[1]; ++x) out[base + static_cast<std::size_t>(x)] = 1;
    }
    return out;
}

Owned::~Owned() {
    FreeTPicture(p);
}
void Owned::reset(TPicture* q) {
    if (q != p) FreeTPicture(p);
    p = q;
}

}  // namespace zun::kestrix::test
