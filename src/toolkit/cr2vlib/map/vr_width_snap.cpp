// Width snapping: map drawings use a few pen widths, so measured widths are compared only after
// snapping them to the standard widths of the recognition parameters.
//
// A width snaps to the nearest standard width, a tie going to the larger one; widths beyond the
// ends of the list snap to its ends. Two records belong to different pens when their widths snap
// to different standard widths and the wider record is long enough (ten widths) for its width to
// be trusted, unless the two snapped widths are neighbours in the list and the measured widths lie
// closer together than half the step between them. Widths are whole pixels here.
#include "toolkit/cr2vlib/map/vr_width_snap.h"

#include <algorithm>

#include "toolkit/cr2vlib/vr_errors.h"

namespace zun::cr2vlib {

namespace {

inline constexpr std::int32_t kFifthsPerPixel = 5;
inline constexpr std::int32_t kTrustedLengthInWidths = 10;

struct SnapState {
    std::uint8_t widths[kVrSnapValueCount] = {};
    std::int16_t count = 0;
};

SnapState& Snap() {
    static SnapState state;
    return state;
}

std::uint16_t WholePixels(const VrRecord* record) {
    return static_cast<std::uint16_t>(record->width / kFifthsPerPixel);
}

}  // namespace

void set_snap_values(const std::uint8_t* widths) {
    SnapState& s = Snap();
    s.count = 0;
    while (s.count < kVrSnapValueCount && widths[s.count] != kVrSnapListEnd) {
        s.widths[s.count] = widths[s.count];
        ++s.count;
    }
}

void vrSetSnapValuesFromParams(const VrRecogParam* parameters) {
    std::uint8_t list[kVrStdWidthCount + 1];
    std::int32_t n = 0;
    while (n < kVrStdWidthCount && static_cast<std::int16_t>(parameters->stdWidths[n]) != -1) {
        list[n] = static_cast<std::uint8_t>(parameters->stdWidths[n]);
        ++n;
    }
    list[n] = kVrSnapListEnd;
    set_snap_values(list);
}

std::uint16_t snap_val(std::uint16_t width) {
    const SnapState& s = Snap();
    if (s.count == 0) return width;  // no pens given: every width stands for itself
    if (width <= s.widths[0]) return s.widths[0];
    if (width >= s.widths[s.count - 1]) return s.widths[s.count - 1];
    for (std::int32_t i = 1; i < s.count; ++i) {
        if (s.widths[i] <= width) continue;
        const std::int32_t below = width - s.widths[i - 1];
        const std::int32_t above = s.widths[i] - width;
        return below < above ? s.widths[i - 1] : s.widths[i];
    }
    raise_error("snap_val()");
}

std::int32_t Adjacent_snap_values(const VrRecord* a, const VrRecord* b) {
    const std::uint16_t wa = WholePixels(a);
    const std::uint16_t wb = WholePixels(b);
    if (snap_val(wa) == snap_val(wb)) return 0;

    const bool aWider = wa >= wb;
    const VrRecord* wider = aWider ? a : b;
    const std::int32_t W = aWider ? wa : wb;
    const std::int32_t w = aWider ? wb : wa;
    const std::int32_t S = snap_val(static_cast<std::uint16_t>(W));
    const std::int32_t s = snap_val(static_cast<std::uint16_t>(w));

    // A record narrower than one pixel counts as one pixel wide.
    if (wider->length / std::max(W, 1) < kTrustedLengthInWidths) return 0;
    if (W >= S || w <= s) return 1;

    const SnapState& list = Snap();
    for (std::int32_t i = 0; i + 1 < list.count; ++i) {
        if (list.widths[i] != s) continue;
        if (list.widths[i + 1] != S) return 1;
        return static_cast<float>(W - w) > static_cast<float>(S - s) * 0.5f ? 1 : 0;
    }
    raise_error("Adjacent_snap_values()");
}

}  // namespace zun::cr2vlib
