// Removing specks over the whole E sheet: the component scan's speckle selection followed by
// taking the selection out of the sheet, against Leptonica's pixSelectBySize and pixXor on its
// flat image. A speck is an 8-connected object at most kSpeckPixels pixels a side. Each run works
// on a fresh copy of the sheet, made outside the timing.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <cstdio>

#include "e_sheet.h"
#include "toolkit/kestrix/picture/booleans.h"
#include "toolkit/kestrix/rast/component_scan.h"

namespace {

using namespace zun::kestrix;
using zun::bench::TheESheet;

constexpr int32_t kSpeckPixels = 5;

void Zun_Despeckle(benchmark::State& state) {
    const TPicture* sheet = TheESheet().picture;
    const PixelWindow whole{0, 0, static_cast<int32_t>(sheet->width) - 1,
                            static_cast<int32_t>(sheet->height) - 1};
    for (auto _ : state) {
        state.PauseTiming();
        TPicture* page = CopyTPicture(sheet);
        TPicture* specks = AllocTPicture(sheet->height, sheet->width);
        state.ResumeTiming();
        SelectSpecklesTPicture(page, specks, whole, 1, kSpeckPixels - 1);
        TPictureXorTPicture(page, specks, kKeepSource);
        state.PauseTiming();
        FreeTPicture(specks);
        FreeTPicture(page);
        state.ResumeTiming();
    }
}

void Leptonica_Despeckle(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        PIX* page = pixCopy(nullptr, TheESheet().pix);
        state.ResumeTiming();
        PIX* specks = pixSelectBySize(page, kSpeckPixels, kSpeckPixels, 8, L_SELECT_IF_BOTH,
                                      L_SELECT_IF_LTE, nullptr);
        pixXor(page, page, specks);
        state.PauseTiming();
        pixDestroy(&specks);
        pixDestroy(&page);
        state.ResumeTiming();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!TheESheet().picture) {
        std::printf("skipped: no E sheet (set ZUN_E_SHEET to its file)\n");
        return 0;
    }
    const auto unit = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("despeckle/zun", Zun_Despeckle)->Unit(unit);
    benchmark::RegisterBenchmark("despeckle/leptonica", Leptonica_Despeckle)->Unit(unit);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
