// Jigs: an entity dragged while the user answers. A command makes a jig, sets its prompt,
// keywords and input controls, and calls drag(); the host asks the jig for input
// (acquireInput, in which the jig calls acquirePoint, acquireDist or acquireAngle), lets it
// apply the input to its entity (applyInput) and draws the entity (draggedEntity). Here every
// point, distance or angle given is one sample: drag() first hands the jig the sample of the
// cursor at rest (on the rubber band's base, or the last point given), as a screen drag does
// before the cursor moves, then takes exactly one sample for the answer and ends with it, as a
// pick ends a drag on a screen. An answer that the jig finds unchanged (kNoChange) is taken as
// the final pick too, and applied.
#pragma once

#include <cstdint>
#include <string>

#include "platform/cad/database.h"
#include "platform/cad/database_entities.h"

class AcEdJig {
public:
    enum DragStatus : int32_t {
        kModeless = -17,
        kNoChange = -6,
        kCancel = -4,
        kOther = -3,  // a text that is no value, with kAcceptOtherInputString
        kNull = -1,   // Enter, with kNullResponseAccepted
        kNormal = 0,
        // The n-th keyword of the keyword list.
        kKW1 = -21,
        kKW2 = -22,
        kKW3 = -23,
        kKW4 = -24,
        kKW5 = -25,
        kKW6 = -26,
        kKW7 = -27,
        kKW8 = -28,
        kKW9 = -29,
    };
    enum UserInputControls : int32_t {
        kGovernedByOrthoMode = 0x1,
        kNullResponseAccepted = 0x2,
        kDontEchoCancelForCtrlC = 0x4,
        kDontUpdateLastPoint = 0x8,
        kNoDwgLimitsChecking = 0x10,
        kNoZeroResponseAccepted = 0x20,
        kNoNegativeResponseAccepted = 0x40,
        kAccept3dCoordinates = 0x80,
        kAcceptMouseUpAsPoint = 0x100,
        kAnyBlankTerminatesInput = 0x200,
        kInitialBlankTerminatesInput = 0x400,
        kAcceptOtherInputString = 0x800,
    };
    enum CursorType : int32_t {
        kNoSpecialCursor = -1,
        kCrosshair = 0,
        kRectCursor,
        kRubberBand,
        kNotRotated,
        kTargetBox,
        kRotatedCrosshair,
        kCrosshairNoRotate,
        kInvisible,
        kEntitySelect,
    };

    AcEdJig() = default;
    virtual ~AcEdJig() = default;

    // Runs the drag: the cursor's sample, then the answer's, applied. kNormal, kCancel, kNull,
    // kOther or a keyword status.
    DragStatus drag();
    // Adds the dragged entity to model space of the working database (the jig gives it up).
    AcDbObjectId append();

    // The three operations a jig provides.
    virtual DragStatus acquireInput() { return kCancel; }
    virtual bool applyInput() { return true; }
    virtual AcDbEntity* draggedEntity() const { return nullptr; }

    // What acquireInput calls. Points and base points are in world coordinates; distances and
    // angles (radians) are measured in the plane.
    DragStatus acquirePoint(AcGePoint3d& point);
    DragStatus acquirePoint(AcGePoint3d& point, const AcGePoint3d& base);
    DragStatus acquireDist(double& distance);
    DragStatus acquireDist(double& distance, const AcGePoint3d& base);
    DragStatus acquireAngle(double& angle);
    DragStatus acquireAngle(double& angle, const AcGePoint3d& base);

    const ACHAR* dispPrompt() const { return prompt_.c_str(); }
    // A wide printf format, as acutPrintf takes it.
    void setDispPrompt(const ACHAR* format, ...);
    const ACHAR* keywordList() const { return keywords_.c_str(); }
    void setKeywordList(const ACHAR* keywords) { keywords_ = keywords ? keywords : L""; }
    UserInputControls userInputControls() const { return controls_; }
    void setUserInputControls(UserInputControls controls) { controls_ = controls; }
    CursorType specialCursorType() const { return cursor_; }
    void setSpecialCursorType(CursorType cursor) { cursor_ = cursor; }

private:
    DragStatus Acquire(int kind, const AcGePoint3d* base, AcGePoint3d* point, double* value);
    std::wstring prompt_;
    std::wstring keywords_;
    bool cursorSample_ = false;  // the sample that starts a drag, taken where the cursor rests
    UserInputControls controls_ = static_cast<UserInputControls>(0);
    CursorType cursor_ = kNoSpecialCursor;
};
