// Recognition parameters and their defaults (see vr_param.h).
#include "toolkit/cr2vlib/vr_param.h"

#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/kestrix/picture/ogmm_pool.h"

namespace zun::cr2vlib {

VrRecogParam* vrCreateVrRecogParam(std::int32_t type) {
    auto* p = static_cast<VrRecogParam*>(
        vrCallocOrFail(1, sizeof(VrRecogParam), "vrCreateVrRecogParam() - out of memory"));
    const bool cad = type == kVrCadType;
    p->type = cad ? kVrCadType : kVrMapType;
    p->resolution = 400;
    p->noiseMin = 0;
    p->noiseMax = cad ? 4 : 2;
    p->unused1 = 1;
    p->lineWidthMax = cad ? 32 : 20;
    p->desegWidth = 0;
    if (cad)
        vrSetRecogStdWidths(p, 5, 10, 15, 20, 25, 30, 32, 32, -1);
    else
        vrSetRecogStdWidths(p, 3, 6, 9, 12, 15, 18, 20, 20, -1);
    p->textMin = 0;
    p->textMax = 32;
    p->mapValue = 2;
    p->textOption = text_option::kVectorise;
    p->smoothing = cad ? 0 : 2;
    p->desegVec = cad;
    p->desegArc = cad;
    p->arrowheads = cad;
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
