// Deskew accuracy on real text pages: each page of ZUN_DESKEW_PAGES (a list of 1 bpp files
// separated by ':') is turned by angles within 4 degrees either way with Leptonica, straightened
// by our deskew, and the skew that Leptonica's own estimator still finds is reported, on average
// and at worst. The time of one deskew is the benchmark's time, beside the time of Leptonica's
// estimate and rotation on the same page.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "e_sheet.h"
#include "toolkit/cleantool/deskew.h"
#include "toolkit/kestrix/picture/row_access.h"
#include "toolkit/kestrix/picture/tile_kernels.h"

namespace {

using namespace zun::kestrix;

constexpr double kDegree = 3.14159265358979323846 / 180;
constexpr double kTurns[] = {-4.0, -2.5, -1.0, -0.3, 0.3, 1.0, 2.5, 4.0};

// The picture as a 1 bpp Leptonica image (the inverse of PictureFromPix).
PIX* PixFromPicture(const TPicture* picture) {
    const uint32_t w = picture->width, h = picture->height;
    PIX* pix = pixCreate(static_cast<l_int32>(w), static_cast<l_int32>(h), 1);
    const int32_t wpl = pixGetWpl(pix);
    std::vector<TileWord> row(wpl);
    std::vector<WordOffset> offsets(wpl + 1);
    for (uint32_t y = 0; y < h; ++y) {
        std::fill(row.begin(), row.end(), 0);
        GetRowWordsTPicture(picture, y, 0, w - 1, offsets.data(), row.data());
        l_uint32* line = pixGetData(pix) + static_cast<size_t>(y) * wpl;
        for (int32_t i = 0; i < wpl; ++i) line[i] = RowWordValue(row[i]);
    }
    return pix;
}

std::vector<PIX*> Pages() {
    std::vector<PIX*> pages;
    const char* list = std::getenv("ZUN_DESKEW_PAGES");
    if (!list) return pages;
    std::stringstream names(list);
    for (std::string name; std::getline(names, name, ':');) {
        PIX* read = pixRead(name.c_str());
        if (!read) continue;
        pages.push_back(pixConvertTo1(read, 128));
        pixDestroy(&read);
    }
    return pages;
}

// The skew Leptonica finds, in degrees; 0 when it finds none.
double LeptonicaSkew(PIX* pix) {
    l_float32 angle = 0, confidence = 0;
    if (pixFindSkew(pix, &angle, &confidence) != 0) return 0;
    return angle;
}

void Report(const std::vector<PIX*>& pages) {
    double sum = 0, worst = 0;
    int32_t count = 0;
    for (PIX* page : pages) {
        for (const double turn : kTurns) {
            PIX* turned = pixRotate(page, static_cast<l_float32>(turn * kDegree), L_ROTATE_SAMPLING,
                                    L_BRING_IN_WHITE, 0, 0);
            TPicture* picture = zun::bench::PictureFromPix(turned);
            pixDestroy(&turned);
            double angle = 0;
            TPicture* straight = zun::cleantool::Deskew(picture, &angle);
            if (!straight) straight = picture;
            PIX* result = PixFromPicture(straight);
            FreeTPicture(straight);
            // The skew that Leptonica still finds: the page's own skew counts as skew too.
            const double left = std::fabs(LeptonicaSkew(result));
            if (std::getenv("ZUN_DESKEW_VERBOSE"))
                std::printf("turn %5.2f: estimated %6.3f, left %6.3f\n", turn, angle / kDegree,
                            left);
            pixDestroy(&result);
            sum += left;
            worst = std::max(worst, left);
            ++count;
        }
    }
    if (count) {
        std::printf("deskew left over on %d turned pages: %.3f degrees on average, %.3f at worst\n",
                    count, sum / count, worst);
    }
}

void Zun_Deskew(benchmark::State& state, PIX* page) {
    PIX* turned = pixRotate(page, static_cast<l_float32>(2.5 * kDegree), L_ROTATE_SAMPLING,
                            L_BRING_IN_WHITE, 0, 0);
    TPicture* picture = zun::bench::PictureFromPix(turned);
    pixDestroy(&turned);
    for (auto _ : state) {
        double angle = 0;
        TPicture* straight = zun::cleantool::DeskewKeep(picture, &angle);
        if (straight != picture) FreeTPicture(straight);
    }
    FreeTPicture(picture);
}

void Leptonica_Deskew(benchmark::State& state, PIX* page) {
    PIX* turned = pixRotate(page, static_cast<l_float32>(2.5 * kDegree), L_ROTATE_SAMPLING,
                            L_BRING_IN_WHITE, 0, 0);
    for (auto _ : state) {
        PIX* straight = pixDeskew(turned, 0);
        pixDestroy(&straight);
    }
    pixDestroy(&turned);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<PIX*> pages = Pages();
    if (pages.empty()) {
        std::printf("skipped: no pages (set ZUN_DESKEW_PAGES to a ':' list of text pages)\n");
        return 0;
    }
    Report(pages);
    benchmark::RegisterBenchmark("deskew/zun", Zun_Deskew, pages.front())
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("deskew/leptonica", Leptonica_Deskew, pages.front())
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (PIX* page : pages) pixDestroy(&page);
    return 0;
}
