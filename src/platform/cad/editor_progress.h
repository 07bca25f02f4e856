// The status-bar progress meter. A long command shows a label and a position between a least
// and a greatest value; on a terminal it is a bar redrawn in place, elsewhere (a script's
// transcript) it shows nothing, so that transcripts do not fill with bars. The display belongs
// to the program (zuncad draws the bar); without one the meter only keeps its state.
#pragma once

#include <cstdint>
#include <string>

#include "platform/cad/database.h"

// Starts the meter; `least` and `greatest` bound later positions. 0 (success).
int acedSetStatusBarProgressMeter(const ACHAR* label, int least, int greatest);
// Moves it; a position outside the bounds is clamped. 0, or -1 when no meter was started and the
// position is not a percentage (0 to 100).
int acedSetStatusBarProgressMeterPos(int position);
// Ends the meter.
void acedRestoreStatusBar();

namespace zun::cad {

class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    // `fraction` from 0 to 1.
    virtual void Show(const std::wstring& label, double fraction) = 0;
    virtual void Hide() = 0;
};
void SetProgressDisplay(ProgressDisplay* display);

struct ProgressState {
    bool active = false;
    std::wstring label;
    int least = 0, greatest = 100, position = 0;
};
const ProgressState& Progress();

}  // namespace zun::cad
