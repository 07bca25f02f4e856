// Splitting the active file name of a colour image.
#include "colour/colour_image_names.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorImageNames, SplitAtTheLastSeparator) {
    struct Case {
        const wchar_t* active;
        const wchar_t* folder;
        const wchar_t* fileName;
    };
    const Case cases[] = {
        {L"c:\\scans\\maps\\plan.tif", L"c:\\scans\\maps\\", L"plan.tif"},
        {L"/home/a/b.c/plan.tif", L"/home/a/b.c/", L"plan.tif"},
        // A backslash wins over a later slash.
        {L"c:\\scans/old\\plan/x.tif", L"c:\\scans/old\\", L"plan/x.tif"},
        {L"plan.tif", L"kept\\", L"plan.tif"},
        {L"/plan.tif", L"/", L"plan.tif"},
    };
    for (const Case& c : cases) {
        ColorImageNames names;
        names.folder = L"kept\\";
        SplitActiveFileName(c.active, names);
        EXPECT_EQ(names.folder, c.folder) << c.active;
        EXPECT_EQ(names.fileName, c.fileName) << c.active;
    }
}

}  // namespace
