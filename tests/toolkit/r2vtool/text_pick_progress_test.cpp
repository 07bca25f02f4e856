// The text pick with the real vectoriser: the line work through the text stays in the image and
// the progress callback installed before the pick is back afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "toolkit/kestrix/edit/engines.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"
#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/picture/toolkit_heap.h"
#include "toolkit/kestrix/rast/text_pick.h"
#include "toolkit/r2vtool/r2v_runs.h"

namespace zun::kestrix {
namespace {

int HostProgress(int) {
    return 0;
}

void Fill(TPicture* p, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y) PutRowSpanTPicture(p, y, x0, x1, 1);
}

bool Black(const TPicture* p, int x, int y) {
    return PixelIsWhiteTPicture(p, x, y) == 0;
}

TEST(TextPickRun, LongLineStaysLettersGoAndProgressIsPutBack) {
    SetErrLogPath(::testing::TempDir() + "osr." + std::to_string(getpid()) + ".err");
    ASSERT_EQ(ZUN_initOGMMPool(), 1);
    auto make = [] {
        TPicture* p = AllocTPicture(200, 400);
        p->rowDpi = p->columnDpi = 200;
        return p;
    };
    TPicture *current = make(), *work1 = make(), *work2 = make(), *selection = make();
    for (int i = 0; i < 5; ++i) Fill(current, 60 + 24 * i, 60, 67 + 24 * i, 71);
    Fill(current, 20, 100, 379, 103);
    r2vtool::r2vSetProgressCallback(HostProgress);
    engines::InstallTextPickVectorizer();
    const gExtents window{30, 30, 390, 130};
    uint32_t lo = 5, hi = 15;
    rastGC gc;
    ASSERT_EQ(reditPickTextWindow(&window, &lo, &hi, &gc, current, work1, work2, selection), 0);
    EXPECT_EQ(r2vtool::r2vProgressCallback(), &HostProgress);
    for (int x = 40; x <= 370; x += 10) EXPECT_TRUE(Black(current, x, 101)) << x;
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(Black(current, 63 + 24 * i, 65)) << "letter " << i;
        EXPECT_TRUE(Black(selection, 63 + 24 * i, 65)) << "letter " << i;
    }
    for (TPicture* p : {current, work1, work2, selection}) FreeTPicture(p);
    OGMMDestroyPool();
    ToolkitHeapClose();
    std::remove(ErrLogPath().c_str());
}

}  // namespace
}  // namespace zun::kestrix
