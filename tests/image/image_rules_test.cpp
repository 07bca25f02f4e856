// Rules of the current-image code that stand alone: resolutions from pixel sizes, the size limits
// of a toolkit picture, and names formed from file paths.
#include <gtest/gtest.h>

#include <cmath>

#include "image/image_activate.h"
#include "image/image_defs.h"
#include "shell/settings.h"

namespace {

TEST(ResolutionFromPixelSize, FollowsTheUnitTable) {
    struct Case {
        int32_t units;
        double size;
        double dpi;
    };
    for (const Case& c :
         {Case{5, 0.254, 100}, Case{5, 10, 300}, Case{5, 0, 300}, Case{0, 0.5, 2}, Case{1, 0.25, 4},
          Case{2, 0.254, 100}, Case{3, 0.001, 0.1}, Case{6, 0.254, 100.0 / 12},
          Case{7, 0.254, 100.0 / 36}, Case{8, 0.254, 100.0 / 12 / 5280}, Case{11, 0.5, 2}}) {
        EXPECT_NEAR(ResolutionFromPixelSize(c.units, c.size), c.dpi, 1e-9 * c.dpi)
            << c.units << " " << c.size;
    }
}

TEST(PictureSizeAllowed, RefusesLongSidesAndLargeAreas) {
    RastSettings& settings = CurrentSettings();
    settings.maxImageArea = 973440000;
    EXPECT_EQ(PictureSizeAllowed(131055, 10), 1);
    EXPECT_EQ(PictureSizeAllowed(131056, 10), 0);
    EXPECT_EQ(PictureSizeAllowed(10, 131056), 0);
    EXPECT_EQ(PictureSizeAllowed(40000, 40000), 0);
    settings.maxImageArea = 0;
    EXPECT_EQ(PictureSizeAllowed(40000, 40000), 1);
}

TEST(MakeImageNameFromPath, KeepsLettersAndDigitsOfTheFileName) {
    struct Case {
        const wchar_t* path;
        const wchar_t* name;  // null: no name can be formed
    };
    for (const Case& c :
         {Case{L"c:\\scans\\Plan 3-b.rev2.tif", L"Plan_3_b_rev2"}, Case{L"/scans/---", L"___"},
          Case{L"a/b/", nullptr}, Case{L"/x/.tif", nullptr},
          Case{L"averyveryverylongname.tif", L"averyveryverylongn"}}) {
        std::wstring name = L"image";
        const int32_t formed = MakeImageNameFromPath(name, c.path);
        EXPECT_EQ(formed, c.name ? 1 : 0);
        EXPECT_EQ(name, c.name ? c.name : L"image");
    }
}

}  // namespace
