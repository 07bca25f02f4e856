// Loading and saving the E sheet (17600 x 13600 pixels, CCITT G4 TIFF) through the raster I/O
// layer, against Leptonica's pixRead and pixWrite of the same file. Both sides read from and
// write to files in the temporary folder. Without a sheet (ZUN_E_SHEET unset or unreadable) the
// run says so and skips.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "toolkit/kestrix/picture/tpicture.h"
#include "toolkit/rio/rio.h"

namespace {

using zun::kestrix::TPicture;

std::string SheetPath() {
    const char* path = std::getenv("ZUN_E_SHEET");
    return path ? path : "";
}

std::string OutputPath(const char* name) {
    return "/tmp/zun_rio_bench_" + std::to_string(getpid()) + "_" + name;
}

TPicture* Load(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    zun::rio::RioStream* stream = zun::rio::rioOpenStream(file, "r");
    TPicture* picture = zun::rio::ImportTPicture(stream, 0, nullptr, nullptr, nullptr, nullptr);
    zun::rio::rioCloseStream(stream);
    std::fclose(file);
    return picture;
}

void Zun_Load(benchmark::State& state) {
    for (auto _ : state) {
        TPicture* picture = Load(SheetPath());
        if (!picture) state.SkipWithError("cannot load the sheet");
        zun::kestrix::FreeTPicture(picture);
    }
}

void Leptonica_Load(benchmark::State& state) {
    for (auto _ : state) {
        PIX* pix = pixRead(SheetPath().c_str());
        if (!pix) state.SkipWithError("cannot load the sheet");
        pixDestroy(&pix);
    }
}

void Zun_Save(benchmark::State& state) {
    TPicture* picture = Load(SheetPath());
    const std::string out = OutputPath("zun.tif");
    for (auto _ : state) {
        std::FILE* file = std::fopen(out.c_str(), "wb+");
        zun::rio::RioStream* stream = zun::rio::rioOpenStream(file, "w");
        if (!zun::rio::ExportTPicture(stream, picture, zun::rio::format::kTiffG4, nullptr, nullptr,
                                      nullptr))
            state.SkipWithError("cannot save the sheet");
        zun::rio::rioCloseStream(stream);
        std::fclose(file);
    }
    zun::kestrix::FreeTPicture(picture);
    std::remove(out.c_str());
}

void Leptonica_Save(benchmark::State& state) {
    PIX* pix = pixRead(SheetPath().c_str());
    const std::string out = OutputPath("leptonica.tif");
    for (auto _ : state) {
        if (pixWrite(out.c_str(), pix, IFF_TIFF_G4) != 0) state.SkipWithError("cannot save");
    }
    pixDestroy(&pix);
    std::remove(out.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    PIX* probe = SheetPath().empty() ? nullptr : pixRead(SheetPath().c_str());
    if (!probe) {
        std::printf("skipped: no E sheet (set ZUN_E_SHEET to its file)\n");
        return 0;
    }
    pixDestroy(&probe);
    setMsgSeverity(L_SEVERITY_NONE);
    const auto unit = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("load/zun", Zun_Load)->Unit(unit);
    benchmark::RegisterBenchmark("load/leptonica", Leptonica_Load)->Unit(unit);
    benchmark::RegisterBenchmark("save/zun", Zun_Save)->Unit(unit);
    benchmark::RegisterBenchmark("save/leptonica", Leptonica_Save)->Unit(unit);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
