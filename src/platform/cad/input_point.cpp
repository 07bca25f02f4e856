// The input point manager; see input_point.h.
#include "platform/cad/input_point.h"

#include <algorithm>

Acad::ErrorStatus AcEdInputPointManager::registerPointFilter(AcEdInputPointFilter* filter) {
    if (!filter) return Acad::eInvalidInput;
    if (filter_ && filter_ != filter) return Acad::eHandleInUse;
    filter_ = filter;
    return Acad::eOk;
}

Acad::ErrorStatus AcEdInputPointManager::revokePointFilter() {
    if (!filter_) return Acad::eKeyNotFound;
    AcEdInputPointFilter* revoked = filter_;
    filter_ = nullptr;
    revoked->revokeInputFilter(nullptr);
    return Acad::eOk;
}

Acad::ErrorStatus AcEdInputPointManager::addPointMonitor(AcEdInputPointMonitor* monitor) {
    if (!monitor) return Acad::eInvalidInput;
    if (std::find(monitors_.begin(), monitors_.end(), monitor) != monitors_.end())
        return Acad::eDuplicateKey;
    monitors_.push_back(monitor);
    return Acad::eOk;
}

Acad::ErrorStatus AcEdInputPointManager::removePointMonitor(AcEdInputPointMonitor* monitor) {
    const auto it = std::find(monitors_.begin(), monitors_.end(), monitor);
    if (it == monitors_.end()) return Acad::eKeyNotFound;
    monitors_.erase(it);
    return Acad::eOk;
}

Acad::ErrorStatus AcEdInputPointManager::addInputContextReactor(AcEdInputContextReactor* reactor) {
    if (!reactor) return Acad::eInvalidInput;
    if (hasInputContextReactor(reactor)) return Acad::eDuplicateKey;
    reactors_.push_back(reactor);
    return Acad::eOk;
}

Acad::ErrorStatus AcEdInputPointManager::removeInputContextReactor(
    AcEdInputContextReactor* reactor) {
    const auto it = std::find(reactors_.begin(), reactors_.end(), reactor);
    if (it == reactors_.end()) return Acad::eKeyNotFound;
    reactors_.erase(it);
    return Acad::eOk;
}

bool AcEdInputPointManager::hasInputContextReactor(const AcEdInputContextReactor* reactor) const {
    return std::find(reactors_.begin(), reactors_.end(), reactor) != reactors_.end();
}

bool AcEdInputPointManager::FilterPoint(AcApDocument* document, const AcGePoint3d& lastPoint,
                                        AcGePoint3d& point) {
    AcEdInputPoint input;
    input.document_ = document;
    input.lastPoint_ = lastPoint;
    input.rawPoint_ = point;
    input.computedPoint_ = point;
    lastTooltip_.clear();
    if (filter_) {
        AcEdInputPointFilterResult result;
        filter_->processInputPoint(input, result);
        if (result.retry()) return false;
        if (result.hasNewPoint()) {
            point = result.newPoint();
            input.computedPoint_ = point;
            input.history_ |= Acad::eAppFiltered;
        }
        lastTooltip_ = result.newTooltipString();
    }
    const std::vector<AcEdInputPointMonitor*> snapshot = monitors_;
    for (AcEdInputPointMonitor* monitor : snapshot) {
        if (std::find(monitors_.begin(), monitors_.end(), monitor) == monitors_.end()) continue;
        AcEdInputPointMonitorResult result;
        monitor->monitorInputPoint(input, result);
    }
    return true;
}
