// The picture operations that every repaint and edit leans on, timed on the E sheet (17600 x
// 13600 pixels, about 30 MB as a flat bitmap) against Leptonica doing the same on its flat 1 bpp
// image: XOR, inversion, a left-right mirror, a quarter turn, rotation by 0.05 rad and scaling by
// 0.7. The sheet is read with Leptonica and copied into a tiled picture once. Without a sheet
// (ZUN_E_SHEET unset or unreadable) the run says so and skips.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <cstdio>

#include "e_sheet.h"
#include "toolkit/kestrix/geometry/mirror.h"
#include "toolkit/kestrix/geometry/rotate.h"
#include "toolkit/kestrix/geometry/scale.h"
#include "toolkit/kestrix/geometry/translate.h"
#include "toolkit/kestrix/picture/booleans.h"
#include "toolkit/kestrix/picture/row_access.h"

namespace {

using namespace zun::kestrix;

constexpr double kSmallAngle = 0.05;
constexpr double kScaleFactor = 0.7;
// How far the second XOR operand is moved, so that the XOR has real work to do.
constexpr int32_t kXorShiftX = 7;
constexpr int32_t kXorShiftY = 5;

struct Sheet {
    PIX* pix = nullptr;      // the flat reference image
    PIX* shifted = nullptr;  // the second XOR operand
    TPicture* picture = nullptr;
    TPicture* shiftedPicture = nullptr;
};

Sheet& TheSheet() {
    static Sheet sheet;
    return sheet;
}

bool LoadSheet() {
    const zun::bench::ESheet& e = zun::bench::TheESheet();
    if (!e.pix || !e.picture) return false;
    Sheet& s = TheSheet();
    s.pix = e.pix;
    s.picture = e.picture;
    s.shifted = pixTranslate(nullptr, s.pix, kXorShiftX, kXorShiftY, L_BRING_IN_WHITE);
    s.shiftedPicture = CopyTPicture(s.picture);
    return s.shifted && s.shiftedPicture &&
           TranslateTPicture(s.shiftedPicture, kXorShiftX, kXorShiftY);
}

// Bytes held by the picture's slots and tiles.
double PictureBytes(const TPicture* p) {
    double tiles = 0;
    for (uint32_t i = 0; i < p->tileCount; ++i) tiles += SlotIsTile(p->slots[i]) ? 1 : 0;
    return tiles * kTileBytes + static_cast<double>(p->tileCount) * sizeof(TileSlot);
}

void Zun_Xor(benchmark::State& state) {
    TPicture* a = CopyTPicture(TheSheet().picture);
    for (auto _ : state) TPictureXorTPicture(a, TheSheet().shiftedPicture, kKeepSource);
    FreeTPicture(a);
}

void Leptonica_Xor(benchmark::State& state) {
    PIX* a = pixCopy(nullptr, TheSheet().pix);
    for (auto _ : state) pixXor(a, a, TheSheet().shifted);
    pixDestroy(&a);
}

void Zun_Invert(benchmark::State& state) {
    TPicture* a = CopyTPicture(TheSheet().picture);
    for (auto _ : state) NotTPicture(a);
    FreeTPicture(a);
}

void Leptonica_Invert(benchmark::State& state) {
    PIX* a = pixCopy(nullptr, TheSheet().pix);
    for (auto _ : state) pixInvert(a, a);
    pixDestroy(&a);
}

void Zun_Mirror(benchmark::State& state) {
    TPicture* a = CopyTPicture(TheSheet().picture);
    for (auto _ : state) MirrorVerticalTPicture(a);
    FreeTPicture(a);
}

void Leptonica_Mirror(benchmark::State& state) {
    PIX* a = pixCopy(nullptr, TheSheet().pix);
    for (auto _ : state) pixFlipLR(a, a);
    pixDestroy(&a);
}

void Zun_QuarterTurn(benchmark::State& state) {
    TPicture* a = CopyTPicture(TheSheet().picture);
    for (auto _ : state) Rotate90TPicture(a);
    FreeTPicture(a);
}

void Leptonica_QuarterTurn(benchmark::State& state) {
    for (auto _ : state) {
        PIX* r = pixRotate90(TheSheet().pix, 1);
        pixDestroy(&r);
    }
}

void Zun_Rotate(benchmark::State& state) {
    for (auto _ : state) {
        TPicture* r = RotateTPicture(TheSheet().picture, kSmallAngle, 1);
        if (r != TheSheet().picture) FreeTPicture(r);
    }
}

void Leptonica_Rotate(benchmark::State& state) {
    PIX* pix = TheSheet().pix;
    for (auto _ : state) {
        PIX* r = pixRotate3Shear(pix, pixGetWidth(pix) / 2, pixGetHeight(pix) / 2, kSmallAngle,
                                 L_BRING_IN_WHITE);
        pixDestroy(&r);
    }
}

void Zun_Scale(benchmark::State& state) {
    for (auto _ : state)
        FreeTPicture(ScaleTPicture(TheSheet().picture, kScaleFactor, kScaleFactor, 1));
}

void Leptonica_Scale(benchmark::State& state) {
    for (auto _ : state) {
        PIX* r = pixScaleBinary(TheSheet().pix, kScaleFactor, kScaleFactor);
        pixDestroy(&r);
    }
}

void Zun_Memory(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(PictureBytes(TheSheet().picture));
    PIX* pix = TheSheet().pix;
    const double flat = 4.0 * pixGetWpl(pix) * pixGetHeight(pix);
    char label[96];
    std::snprintf(label, sizeof label, "picture %.1f MB, flat bitmap %.1f MB",
                  PictureBytes(TheSheet().picture) / 1e6, flat / 1e6);
    state.SetLabel(label);
}

}  // namespace

int main(int argc, char** argv) {
    if (!LoadSheet()) {
        std::printf("skipped: no E sheet (set ZUN_E_SHEET to its file)\n");
        return 0;
    }
    const auto unit = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("xor/zun", Zun_Xor)->Unit(unit);
    benchmark::RegisterBenchmark("xor/leptonica", Leptonica_Xor)->Unit(unit);
    benchmark::RegisterBenchmark("invert/zun", Zun_Invert)->Unit(unit);
    benchmark::RegisterBenchmark("invert/leptonica", Leptonica_Invert)->Unit(unit);
    benchmark::RegisterBenchmark("mirror/zun", Zun_Mirror)->Unit(unit);
    benchmark::RegisterBenchmark("mirror/leptonica", Leptonica_Mirror)->Unit(unit);
    benchmark::RegisterBenchmark("quarter_turn/zun", Zun_QuarterTurn)->Unit(unit);
    benchmark::RegisterBenchmark("quarter_turn/leptonica", Leptonica_QuarterTurn)->Unit(unit);
    benchmark::RegisterBenchmark("rotate_0.05/zun", Zun_Rotate)->Unit(unit);
    benchmark::RegisterBenchmark("rotate_0.05/leptonica", Leptonica_Rotate)->Unit(unit);
    benchmark::RegisterBenchmark("scale_0.7/zun", Zun_Scale)->Unit(unit);
    benchmark::RegisterBenchmark("scale_0.7/leptonica", Leptonica_Scale)->Unit(unit);
    benchmark::RegisterBenchmark("memory/zun", Zun_Memory)->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
