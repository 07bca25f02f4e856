// The map parameter block: the contour run's settings in drawing units (inches, millimetres or
// pixels), converted to pixels at the picture's resolution on the first read after a change.
#include <algorithm>
#include <array>

#include "toolkit/cr2vlib/vr_errors.h"
#include "toolkit/kestrix/picture/tool_error.h"
#include "toolkit/kestrix/rast/rast_convert.h"
#include "toolkit/r2vtool/map_run.h"

namespace zun::r2vtool {
namespace {

namespace kx = zun::kestrix;

constexpr std::int32_t kValueCount = 8;
constexpr std::int32_t kFirstFlag = 2, kLastFlag = 5;
constexpr std::int32_t kWidthCount = 8;
constexpr double kMillimetresPerInch = 25.4;
constexpr std::int32_t kSevereWarning = 4;
constexpr const char* kSource = "map_parameters";

struct MAPPARAMS {
    double resolution = 0;
    char units = 0;
    std::array<double, kValueCount> values{};  // ids 2 and 6 hold whole numbers
    std::array<std::int32_t, kValueCount> flags{};
    std::array<double, kWidthCount> widths{};
    std::int32_t converted = 0;
    std::array<std::int32_t, kValueCount> pixels{};
    std::array<std::int32_t, kWidthCount> widthPixels{};
};

MAPPARAMS& Block() {
    static MAPPARAMS block;
    return block;
}

void Warn(const char* message) {
    kx::ErrLog(kSource, __LINE__, kSevereWarning, kx::log_code::kInternal, message, nullptr, 0);
}

bool StoredWhole(std::int32_t id) {
    return id == map_value::kSmoothing || id == map_value::kTextOption;
}

std::int32_t mapparam_to_pixels(double value) {
    const MAPPARAMS& b = Block();
    switch (b.units) {
        case map_units::kInches:
            return kx::RoundAwayToInt(b.resolution * value);
        case map_units::kMillimetres:
            return kx::RoundAwayToInt(value / kMillimetresPerInch * b.resolution);
        case map_units::kPixels:
            return kx::RoundAwayToInt(value);
        default:
            Warn("get_param - invalid Units");
            return 1;
    }
}

void mapparam_convert(double resolution) {
    MAPPARAMS& b = Block();
    b.resolution = resolution;
    for (std::int32_t id = 0; id < kValueCount; ++id)
        if (!StoredWhole(id)) b.pixels[id] = mapparam_to_pixels(b.values[id]);
    for (std::int32_t i = 0; i < kWidthCount; ++i)
        b.widthPixels[i] = mapparam_to_pixels(b.widths[i]);
    b.converted = 1;
}

}  // namespace

void set_mapparam_val(std::int32_t id, double value) {
    if (id < 0 || id >= kValueCount) {
        Warn("set_mapparam_val() - illegal param id");
        return;
    }
    Block().values[id] = StoredWhole(id) ? kx::TruncToInt(value) : value;
    Block().converted = 0;
}

void set_mapparam_bol(std::int32_t id, std::int32_t flag) {
    if (id < kFirstFlag || id > kLastFlag) {
        Warn("set_mapparam_bol() - illegal param id");
        return;
    }
    Block().flags[id] = flag;
    Block().converted = 0;
}

void set_mapparam_widths(const double* widths) {
    for (std::int32_t i = 0; i < kWidthCount; ++i) Block().widths[i] = widths ? widths[i] : 0.0;
    Block().converted = 0;
}

void set_mapparam_units(char units) {
    Block().units = units;
    Block().converted = 0;
}

std::int32_t get_mapparam(std::int32_t id, double resolution) {
    if (id < 0 || id >= kValueCount) {
        Warn("get_mapparam() - illegal param id");
        return 1;
    }
    MAPPARAMS& b = Block();
    if (StoredWhole(id)) return static_cast<std::int32_t>(b.values[id]);
    if (!b.converted) mapparam_convert(resolution);
    return b.pixels[id];
}

const std::int32_t* get_mapparam_widths(std::int32_t id, double resolution) {
    if (id != 0) Warn("get_mapparam - invalid param id");
    MAPPARAMS& b = Block();
    if (!b.converted) mapparam_convert(resolution);
    return b.widthPixels.data();
}

void rastmapCheckWidths(std::int32_t widths[kWidthCount + 1]) {
    for (std::int32_t i = 0; i < kWidthCount; ++i)
        if (widths[i] < 0)
            cr2vlib::vrFailFatal(kSource, __LINE__, kx::log_code::kInternal,
                                 "vrMapR2v - Invalid Line Width");
    std::array<std::int32_t, kWidthCount> sorted{};
    std::copy(widths, widths + kWidthCount, sorted.begin());
    std::sort(sorted.begin(), sorted.end());
    const auto end = std::unique(sorted.begin(), sorted.end());
    const auto count = static_cast<std::int32_t>(end - sorted.begin());
    std::copy(sorted.begin(), end, widths);
    // The end mark has a slot of its own after eight distinct widths.
    widths[count] = -1;
}

}  // namespace zun::r2vtool
