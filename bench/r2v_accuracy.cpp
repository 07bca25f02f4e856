// Vectorises one scanned sheet with the CAD run as GCONVRT sets it up (whole page, line mode, no
// preferred angles, composed segments, promoted alignments with the default gap) and writes the
// entities it makes, one a line, in pixels of the sheet (x right, y down), for bench/r2v-accuracy
// to score:
//
//   r2v_accuracy SHEET.tif ENTITIES.txt [all]
//
// With "all" every option is on as well: arrowheads, linestyles, orthogonal and hatch angles.
// Lines are "LINE x1 y1 x2 y2", circles "CIRCLE cx cy r", arcs "ARC cx cy r xs ys xe ye" (running
// from start to end counter-clockwise on the screen). It prints the run's status and its time.
#include <leptonica/allheaders.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "e_sheet.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"
#include "toolkit/kestrix/picture/toolkit_heap.h"
#include "toolkit/r2vtool/r2v_runs.h"

namespace {

// GCONVRT with promoted alignments hands on an alignment width of (gap + 3) x 1.25 pixels; the
// gap jump is 18 pixels unless the user changes it.
constexpr std::int32_t kDefaultGap = 18;
constexpr auto kAlignmentWidth = static_cast<std::int16_t>((kDefaultGap + 3) * 1.25);

std::FILE* out = nullptr;

std::int32_t Write(std::int32_t type, const std::int32_t* v) {
    const auto px = [](std::int32_t value) { return value / 1024.0; };
    switch (type & 0xff) {
        case 1:
        case 17:
            std::fprintf(out, "LINE %.3f %.3f %.3f %.3f\n", px(v[0]), px(v[1]), px(v[2]), px(v[3]));
            break;
        case 2:
        case 18:
            std::fprintf(out, "ARC %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", px(v[0]), px(v[1]),
                         px(v[2]), px(v[3]), px(v[4]), px(v[5]), px(v[6]));
            break;
        case 3:
        case 19:
            std::fprintf(out, "CIRCLE %.3f %.3f %.3f\n", px(v[0]), px(v[1]), px(v[2]));
            break;
        default:
            break;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: r2v_accuracy SHEET.tif ENTITIES.txt [all]\n");
        return 2;
    }
    PIX* pix = pixRead(argv[1]);
    if (!pix) return 1;
    zun::kestrix::TPicture* picture = zun::bench::PictureFromPix(pix);
    out = std::fopen(argv[2], "w");
    if (!picture || !out || !zun::kestrix::ZUN_initOGMMPool()) return 1;
    const bool all = argc == 4 && std::strcmp(argv[3], "all") == 0;
    // Preferred angles as pairs of (grid origin, (angle, spacing)): horizontal, vertical, and
    // hatching at 45 degrees (a grid origin x below 0 asks for hatch detection).
    gPoint angles[] = {{0, 0}, {0, 0}, {0, 0}, {M_PI / 2, 0}, {-1, 0}, {M_PI / 4, 0}};
    const gPolygon preferred{all ? 6 : 0, kGeometryOpen, all ? angles : nullptr};
    const std::int32_t on = all ? 1 : 0;
    const auto start = std::chrono::steady_clock::now();
    const std::int32_t status = zun::r2vtool::r2vCadVectorize(
        picture, 10.0, 0, 10.0, 0, 1, 1, Write, &preferred, on, on, on, kAlignmentWidth);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fclose(out);
    std::printf("status %d, %.2f s\n", status, seconds);
    zun::kestrix::OGMMDestroyPool();
    zun::kestrix::ToolkitHeapClose();
    zun::kestrix::FreeTPicture(picture);
    pixDestroy(&pix);
    return status == 0 ? 0 : 1;
}
