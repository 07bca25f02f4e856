// Pictures drawn as text for the rast tests: '#' is black, anything else white.
#pragma once

#include <string>
#include <vector>

#include "toolkit/kestrix/picture/tpicture.h"

namespace zun::kestrix::test {

// A picture of the given rows; all rows must be as long as the first.
TPicture* Picture(const std::vector<std::string>& rows);
// A white picture.
TPicture* BlankPicture(int height, int width);
// The picture as rows of '#' and '.'.
std::vector<std::string> Text(const TPicture* picture);
bool Black(const TPicture* picture, int x, int y);
void SetBlack(TPicture* picture, int x, int y);
// Sets columns x0..x1 (inclusive) of rows y0..y1 black.
void FillBox(TPicture* picture, int x0, int y0, int x1, int y1);
long BlackCount(const TPicture* picture);
// The picture's pixels as one byte a pixel, row after row.
std::vector<unsigned char> Bytes(const TPicture* picture);

// Frees a picture when it goes.
struct Owned {
    TPicture* p = nullptr;
    Owned() = default;
    explicit Owned(TPicture* picture) : p(picture) {}
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned();
    TPicture* get() const { return p; }
    TPicture* release() {
        TPicture* r = p;
        p = nullptr;
        return r;
    }
    void reset(TPicture* q);
};

}  // namespace zun::kestrix::test
