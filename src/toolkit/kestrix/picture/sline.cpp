// Run list allocation and arithmetic; see sline.h.
#include "toolkit/kestrix/picture/sline.h"

#include <algorithm>

#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/picture/toolkit_heap.h"

namespace zun::kestrix {

namespace {
constexpr const char* kAllocName = "alloc_sline";
// 1.0 in the 15-fraction-bit fixed point of slineScaleFixed.
constexpr std::uint32_t kFixedOne = 32768;
}  // namespace

std::int32_t* alloc_sline(std::int32_t n) {
    if (n < 0) {
        FailTool(tool_error::kBadSize, kAllocName);
        return nullptr;
    }
    auto* sline = static_cast<std::int32_t*>(
        ToolkitAlloc(sizeof(std::int32_t) * (static_cast<std::size_t>(n) + kSlineSpare)));
    if (sline == nullptr) FailTool(tool_error::kNoMemory, kAllocName);
    return sline;
}

void free_sline(std::int32_t* sline) {
    ToolkitFree(sline);
}

std::int32_t slineRunCount(const std::int32_t* sline) {
    std::int32_t runs = 0;
    while (sline[2 * runs] != kSlineEnd) ++runs;
    return runs;
}

std::int32_t* slineOffset(std::int32_t* sline, std::int32_t d) {
    for (; *sline != kSlineEnd; sline += 2) {
        sline[0] += d;
        sline[1] += d;
    }
    return sline;
}

std::int32_t* slineScaleFixed(std::int32_t* sline, std::uint32_t f) {
    auto scale = [f](std::int32_t v) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) * f / kFixedOne);
    };
    for (; *sline != kSlineEnd; sline += 2) {
        sline[0] = scale(sline[0]);
        sline[1] = scale(sline[1]);
    }
    return sline;
}

void slineScaleClip(const std::int32_t* source, std::int32_t* destination, double scale,
                    double offset, std::int32_t limit) {
    for (; *source != kSlineEnd; source += 2) {
        const double fs = source[0] * scale - offset;
        const double fe = source[1] * scale - offset;
        if (fe <= 0.0) continue;
        const auto e = static_cast<std::int32_t>(fe + 0.5);
        const std::int32_t s = fs <= 0.0 ? 0 : static_cast<std::int32_t>(fs + 0.5);
        if (s >= limit) break;
        *destination++ = s;
        if (e >= limit) {
            *destination++ = limit;
            break;
        }
        *destination++ = e;
    }
    destination[0] = kSlineEnd;
    destination[1] = kSlineEnd;
}

std::int32_t* slineCopy(const std::int32_t* source, std::int32_t* destination) {
    for (; *source != kSlineEnd; source += 2, destination += 2) {
        destination[0] = source[0];
        destination[1] = source[1];
    }
    destination[0] = kSlineEnd;
    destination[1] = kSlineEnd;
    return destination + 1;
}

std::int32_t* slineUnion(const std::int32_t* source, std::int32_t* destination) {
    std::int32_t end = -1;
    bool building = false;
    for (; *source != kSlineEnd; source += 2) {
        const std::int32_t s = source[0];
        const std::int32_t e = source[1];
        if (s > end) {
            if (building) *destination++ = end;
            *destination++ = s;
            end = e == s ? e + 1 : e;
            building = true;
        } else {
            end = std::max(end, e);
        }
    }
    *destination++ = end;
    destination[0] = kSlineEnd;
    destination[1] = kSlineEnd;
    return destination + 1;
}

}  // namespace zun::kestrix
