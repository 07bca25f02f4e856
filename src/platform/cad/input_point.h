// Input points as modules can watch and change them. Every point that answers a question (a point
// or corner, a distance or angle given as a point, a pick of an entity, a jig's sample) passes,
// in world coordinates, through the input point manager of the current drawing: first the one
// registered point filter, which may replace the point (a snap) and ask for a glyph and a tooltip,
// then every point monitor, which only looks. Input context reactors hear when a question of each
// kind begins and ends.
#pragma once

#include "platform/cad/editor_deliver.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cad/database.h"

class AcApDocument;

// Where the point came from.
namespace Acad {
enum PointHistory : int32_t {
    eTablet = 0x1,
    eNotDigitizer = 0x2,
    eLastPt = 0x4,
    eGripped = 0x8,
    eCartSnapped = 0x10,
    eOrthoed = 0x20,
    eCyclingPt = 0x40,
    eOsnapped = 0x80,
    ePolarAngle = 0x100,
    eAligned = 0x400,
    eAppFiltered = 0x800,
    eForcedPick = 0x1000,
    ePickMask = 0xE000,
    eDidNotPick = 0x0,
    eUsedPickBox = 0x2000,
    eUsedOsnapBox = 0x4000,
    ePickAborted = 0x8000,
    eXPending = 0x10000,
    eYPending = 0x20000,
    eZPending = 0x40000,
    eCoordPending = 0x70000,
    eFromKeyboard = 0x80000,
    eNotInteractive = 0x100000,
};
}  // namespace Acad

// What a filter and a monitor see of one input point.
class AcEdInputPoint {
public:
    AcApDocument* document() const { return document_; }
    // True when the host computed a point (always, for a point given as an answer).
    bool pointComputed() const { return pointComputed_; }
    int32_t history() const { return history_; }
    const AcGePoint3d& lastPoint() const { return lastPoint_; }
    const AcGePoint3d& rawPoint() const { return rawPoint_; }
    const AcGePoint3d& grippedPoint() const { return rawPoint_; }
    const AcGePoint3d& cartesianSnappedPoint() const { return rawPoint_; }
    const AcGePoint3d& osnappedPoint() const { return computedPoint_; }
    // The point after the host's own snaps, the one a filter replaces.
    const AcGePoint3d& computedPoint() const { return computedPoint_; }
    int32_t osnapMask() const { return 0; }
    const ACHAR* tooltipString() const { return L""; }

    // Filled by the editor.
    AcApDocument* document_ = nullptr;
    bool pointComputed_ = true;
    int32_t history_ = Acad::eFromKeyboard | Acad::eNotInteractive;
    AcGePoint3d lastPoint_, rawPoint_, computedPoint_;
};

class AcEdInputPointFilterResult {
public:
    void setNewPoint(const AcGePoint3d& point) {
        newPoint_ = point;
        hasNewPoint_ = true;
    }
    const AcGePoint3d& newPoint() const { return newPoint_; }
    bool hasNewPoint() const { return hasNewPoint_; }
    void setDisplayOsnapGlyph(bool display) { displayGlyph_ = display; }
    bool displayOsnapGlyph() const { return displayGlyph_; }
    void setNewTooltipString(const ACHAR* text) { tooltip_ = text ? text : L""; }
    const ACHAR* newTooltipString() const { return tooltip_.c_str(); }
    // Asks the host to refuse the point and ask again.
    void setRetry(bool retry) { retry_ = retry; }
    bool retry() const { return retry_; }

private:
    AcGePoint3d newPoint_;
    bool hasNewPoint_ = false;
    bool displayGlyph_ = false;
    bool retry_ = false;
    std::wstring tooltip_;
};

class AcEdInputPointMonitorResult {
public:
    void setAdditionalTooltipString(const ACHAR* text) { tooltip_ = text ? text : L""; }
    const ACHAR* additionalTooltipString() const { return tooltip_.c_str(); }
    void setAppendToTooltipStr(bool append) { append_ = append; }
    bool appendToTooltipStr() const { return append_; }

private:
    std::wstring tooltip_;
    bool append_ = true;
};

class AcEdInputPointFilter {
public:
    virtual ~AcEdInputPointFilter() = default;
    virtual Acad::ErrorStatus processInputPoint(const AcEdInputPoint& input,
                                                AcEdInputPointFilterResult& output) {
        (void)input;
        (void)output;
        return Acad::eOk;
    }
    // Called when the filter is revoked; answers the filter to go on with (the next one).
    virtual AcEdInputPointFilter* revokeInputFilter(AcEdInputPointFilter* next) { return next; }
};

class AcEdInputPointMonitor {
public:
    virtual ~AcEdInputPointMonitor() = default;
    virtual Acad::ErrorStatus monitorInputPoint(const AcEdInputPoint& input,
                                                AcEdInputPointMonitorResult& output) {
        (void)input;
        (void)output;
        return Acad::eOk;
    }
};

// Begin and end of each kind of question. A begin notification gets the prompt (and the base
// point of the question, in user coordinates, or null); an end notification gets the question's
// result code (RTNORM, RTNONE, RTCAN, RTKWORD...) and, for points, the point answered (user
// coordinates).
class AcEdInputContextReactor {
public:
    virtual ~AcEdInputContextReactor() = default;
    virtual void beginDragSequence(const ACHAR* /*prompt*/) {}
    virtual void beginEntsel(const ACHAR* /*prompt*/) {}
    virtual void beginGetAngle(const AcGePoint3d* /*base*/, const ACHAR* /*prompt*/) {}
    virtual void beginGetCorner(const AcGePoint3d* /*base*/, const ACHAR* /*prompt*/) {}
    virtual void beginGetDistance(const AcGePoint3d* /*base*/, const ACHAR* /*prompt*/) {}
    virtual void beginGetInteger(const ACHAR* /*prompt*/) {}
    virtual void beginGetKeyword(const ACHAR* /*prompt*/) {}
    virtual void beginGetOrientation(const AcGePoint3d* /*base*/, const ACHAR* /*prompt*/) {}
    virtual void beginPointInput(const AcGePoint3d* /*base*/, const ACHAR* /*prompt*/) {}
    virtual void beginGetReal(const ACHAR* /*prompt*/) {}
    virtual void beginGetString(const ACHAR* /*prompt*/) {}
    virtual void beginNentsel(const ACHAR* /*prompt*/) {}
    virtual void beginSSGet(const ACHAR* /*prompt*/) {}
    virtual void endDragSequence(int32_t /*status*/) {}
    virtual void endEntsel(int32_t /*status*/) {}
    virtual void endGetAngle(int32_t /*status*/, double /*angle*/) {}
    virtual void endGetCorner(int32_t /*status*/, const AcGePoint3d& /*point*/) {}
    virtual void endGetDistance(int32_t /*status*/, double /*distance*/) {}
    virtual void endGetInteger(int32_t /*status*/, int32_t /*value*/) {}
    virtual void endGetKeyword(int32_t /*status*/, const ACHAR* /*keyword*/) {}
    virtual void endGetOrientation(int32_t /*status*/, double /*angle*/) {}
    virtual void endPointInput(int32_t /*status*/, const AcGePoint3d& /*point*/) {}
    virtual void endGetReal(int32_t /*status*/, double /*value*/) {}
    virtual void endGetString(int32_t /*status*/, const ACHAR* /*text*/) {}
    virtual void endNentsel(int32_t /*status*/) {}
    virtual void endSSGet(int32_t /*status*/) {}
};

// One per drawing.
class AcEdInputPointManager {
public:
    // eInvalidInput for null, eHandleInUse while another filter is registered (revoke it first).
    Acad::ErrorStatus registerPointFilter(AcEdInputPointFilter* filter);
    // eKeyNotFound when no filter is registered.
    Acad::ErrorStatus revokePointFilter();
    AcEdInputPointFilter* currentPointFilter() const { return filter_; }
    Acad::ErrorStatus addPointMonitor(AcEdInputPointMonitor* monitor);
    Acad::ErrorStatus removePointMonitor(AcEdInputPointMonitor* monitor);
    Acad::ErrorStatus addInputContextReactor(AcEdInputContextReactor* reactor);
    Acad::ErrorStatus removeInputContextReactor(AcEdInputContextReactor* reactor);
    bool hasInputContextReactor(const AcEdInputContextReactor* reactor) const;

    // Editor side: runs the filter and the monitors over a point answer (world coordinates).
    // False when the filter asked to retry.
    bool FilterPoint(AcApDocument* document, const AcGePoint3d& lastPoint, AcGePoint3d& point);
    // Delivers a context notification to every reactor, safely against changes of the list.
    template <typename Notify>
    void NotifyContext(Notify&& notification) {
        const std::vector<AcEdInputContextReactor*> snapshot = reactors_;
        for (AcEdInputContextReactor* reactor : snapshot)
            if (hasInputContextReactor(reactor)) zun::cad::Deliver([&] { notification(*reactor); });
    }
    // The last filter result, for the transcript (glyph and tooltip).
    const std::wstring& LastTooltip() const { return lastTooltip_; }

private:
    AcEdInputPointFilter* filter_ = nullptr;
    std::vector<AcEdInputPointMonitor*> monitors_;
    std::vector<AcEdInputContextReactor*> reactors_;
    std::wstring lastTooltip_;
};
