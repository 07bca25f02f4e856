// The progress meter; see editor_progress.h.
#include "platform/cad/editor_progress.h"

#include <algorithm>

namespace zun::cad {

namespace {

struct Meter {
    ProgressState state;
    ProgressDisplay* display = nullptr;
};

Meter& TheMeter() {
    static Meter meter;
    return meter;
}

void Redraw() {
    Meter& meter = TheMeter();
    if (!meter.display) return;
    const ProgressState& s = meter.state;
    const int span = s.greatest - s.least;
    const double fraction = span > 0 ? static_cast<double>(s.position - s.least) / span : 0;
    meter.display->Show(s.label, std::clamp(fraction, 0.0, 1.0));
}

}  // namespace

void SetProgressDisplay(ProgressDisplay* display) {
    TheMeter().display = display;
}

const ProgressState& Progress() {
    return TheMeter().state;
}

}  // namespace zun::cad

using zun::cad::TheMeter;

int acedSetStatusBarProgressMeter(const ACHAR* label, int least, int greatest) {
    auto& state = TheMeter().state;
    state.active = true;
    state.label = label ? label : L"";
    state.least = std::min(least, greatest);
    state.greatest = std::max(least, greatest);
    state.position = state.least;
    zun::cad::Redraw();
    return 0;
}

int acedSetStatusBarProgressMeterPos(int position) {
    auto& state = TheMeter().state;
    if (!state.active) {
        // Without a started meter the position is a percentage of an unlabelled one.
        if (position < 0 || position > 100) return -1;
        state.active = true;
        state.label.clear();
        state.least = 0;
        state.greatest = 100;
    }
    state.position = std::clamp(position, state.least, state.greatest);
    zun::cad::Redraw();
    return 0;
}

void acedRestoreStatusBar() {
    auto& meter = TheMeter();
    meter.state = {};
    if (meter.display) meter.display->Hide();
}
