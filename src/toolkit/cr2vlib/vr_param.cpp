// Recognition parameters and their defaults (see vr_param.h).
#include "toolkit/cr2vlib/vr_param.h"

#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"

namespace zun::cr2vlib {

namespace {

// The CAD defaults, field by field.
constexpr VrRecogParam kCadDefaults{.type = kVrCadType,
                                    .resolution = 400,
                                    .noiseMin = 0,
                                    .noiseMax = 4,
                                    .unused1 = 1,
                                    .lineWidthMax = 32,
                                    .desegWidth = 0,
                                    .stdWidths = {5, 10, 15, 20, 25, 30, 32, 32},
                                    .stdWidthEnd = -1,
                                    .textMin = 0,
                                    .textMax = 32,
                                    .mapValue = 2,
                                    .textOption = text_option::kVectorise,
                                    .unusedFlag = 0,
                                    .smoothing = 0,
                                    .unused2 = 0,
                                    .desegVec = 1,
                                    .desegArc = 1,
                                    .arrowheads = 1};
// The map defaults differ from the CAD ones in the type, the noise and line width limits, the
// standard widths, the smoothing and the stage switches.
constexpr VrRecogParam MapDefaults() {
    VrRecogParam p = kCadDefaults;
    p.type = kVrMapType;
    p.noiseMax = 2;
    p.lineWidthMax = 20;
    constexpr std::uint16_t kMapWidths[kVrStdWidthCount] = {3, 6, 9, 12, 15, 18, 20, 20};
    for (std::int32_t k = 0; k < kVrStdWidthCount; ++k) p.stdWidths[k] = kMapWidths[k];
    p.smoothing = 2;
    p.desegVec = 0;
    p.desegArc = 0;
    p.arrowheads = 0;
    return p;
}
constexpr VrRecogParam kMapDefaults = MapDefaults();

}  // namespace

VrRecogParam* vrCreateVrRecogParam(std::int32_t type) {
    auto* p = static_cast<VrRecogParam*>(
        vrCallocOrFail(1, sizeof(VrRecogParam), "vrCreateVrRecogParam() - out of memory"));
    *p = type == kVrCadType ? kCadDefaults : kMapDefaults;
    return p;
}

void vrFreeVrRecogParam(VrRecogParam* p) {
    zun::kestrix::vrFree(p);
}

void vrSetRecogStdWidths(VrRecogParam* p, std::int16_t w0, std::int16_t w1, std::int16_t w2,
                         std::int16_t w3, std::int16_t w4, std::int16_t w5, std::int16_t w6,
                         std::int16_t w7, std::int16_t end) {
    const std::int16_t widths[kVrStdWidthCount] = {w0, w1, w2, w3, w4, w5, w6, w7};
    for (std::int32_t k = 0; k < kVrStdWidthCount; ++k)
        p->stdWidths[k] = static_cast<std::uint16_t>(widths[k]);
    p->stdWidthEnd = end;
}

}  // namespace zun::cr2vlib
