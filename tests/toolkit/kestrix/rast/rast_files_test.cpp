#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "toolkit/kestrix/rast/picture_text.h"
#include "toolkit/kestrix/rast/rast.h"
#include "toolkit/kestrix/rast/rast_files.h"

namespace zun::kestrix {
namespace {

using test::Owned;

struct File {
    std::FILE* f = std::tmpfile();
    ~File() {
        if (f != nullptr) std::fclose(f);
    }
};

TEST(RastFiles, WindowExportAndHeaderAndImportRoundTrip) {
    Owned p(test::BlankPicture(60, 90));
    test::FillBox(p.get(), 10, 10, 40, 20);
    test::FillBox(p.get(), 60, 30, 80, 50);
    File file;
    ASSERT_NE(file.f, nullptr);
    {
        rio::RioStream* out = rio::rioOpenStream(file.f, "w");
        ASSERT_NE(out, nullptr);
        const gExtents window{5, 5, 45, 25};
        ASSERT_EQ(rastExportImageWindow(out, p.get(), rio::format::kTiffG4, nullptr, nullptr,
                                        nullptr, &window, 1),
                  1);
        rio::rioCloseStream(out);
    }
    std::rewind(file.f);
    int32_t format = 0, status = -1;
    double h = 0, w = 0, cd = 0, rd = 0;
    ASSERT_EQ(rastReadHeaderFromImageFile(file.f, 0, &format, &h, &w, &cd, &rd, &status), 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(h, 26);
    EXPECT_EQ(w, 46);
    std::rewind(file.f);
    rio::RioStream* in = rio::rioOpenStream(file.f, "r");
    ASSERT_NE(in, nullptr);
    Owned back(rastImportImage(in, 0, nullptr, nullptr, nullptr, nullptr));
    rio::rioCloseStream(in);
    ASSERT_NE(back.get(), nullptr);
    EXPECT_EQ(test::BlackCount(back.get()), 31 * 11);
    EXPECT_TRUE(test::Black(back.get(), 10, 10));
    // A window beyond the picture is refused before anything is written.
    const gExtents beyond{0, 0, 90, 10};
    EXPECT_EQ(rastExportImageWindow(reinterpret_cast<rio::RioStream*>(1), p.get(), 10, nullptr,
                                    nullptr, nullptr, &beyond, 0),
              0);
    EXPECT_EQ(rastGetLastError(), 8);
    EXPECT_EQ(rastImportImage(nullptr, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(rastGetLastError(), 6);
}

TEST(RastFiles, HeaderOfSomethingElseIsStatus11) {
    File file;
    std::fputs("not a raster file at all, just words", file.f);
    std::rewind(file.f);
    int32_t status = -1;
    double h = 0, w = 0, cd = 0, rd = 0;
    EXPECT_EQ(rastReadHeaderFromImageFile(file.f, 0, nullptr, &h, &w, &cd, &rd, &status), 0);
    EXPECT_EQ(status, 11);
}

}  // namespace
}  // namespace zun::kestrix
