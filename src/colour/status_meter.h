// The status-bar meter for the length of one pass over an image: shown with its label and range
// when the object is made, and the status bar given back when it goes, on every way out.
#pragma once

#include <cstdint>

#include "platform/cad/editor_progress.h"

class StatusMeter {
public:
    StatusMeter(const ACHAR* label, int32_t greatest) {
        acedSetStatusBarProgressMeter(label, 0, greatest);
    }
    ~StatusMeter() { acedRestoreStatusBar(); }
    StatusMeter(const StatusMeter&) = delete;
    StatusMeter& operator=(const StatusMeter&) = delete;
};
