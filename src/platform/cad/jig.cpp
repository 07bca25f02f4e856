// Jigs driven by one sample an answer; see jig.h.
#include "platform/cad/jig.h"

#include <cstdarg>

#include "platform/cad/database_tables.h"
#include "platform/cad/document_manager.h"
#include "platform/cad/editor_output.h"
#include "platform/cad/editor_pick.h"
#include "platform/cad/editor_sysvars.h"
#include "platform/cad/input_functions.h"
#include "platform/cad/input_parse.h"

namespace {

enum AcquireKind { kPointSample = 0, kDistanceSample = 1, kAngleSample = 2 };

constexpr size_t kKeywordCapacity = 512;

template <typename Notify>
void NotifyContext(Notify&& notification) {
    if (AcApDocument* document = acDocManager->curDocument())
        document->inputPointManager()->NotifyContext(notification);
}

// The last point given (LASTPOINT, user coordinates) in world coordinates.
AcGePoint3d CursorRest() {
    resbuf value{};
    if (acedGetVar(L"LASTPOINT", &value) != RTNORM || value.restype != RT3DPOINT)
        return AcGePoint3d();
    return zun::cad::UcsToWorld(
        AcGePoint3d(value.resval.rpoint[0], value.resval.rpoint[1], value.resval.rpoint[2]));
}

}  // namespace

AcEdJig::DragStatus AcEdJig::drag() {
    NotifyContext([&](AcEdInputContextReactor& r) { r.beginDragSequence(prompt_.c_str()); });
    // The drag starts with the cursor where it rests, so that the jig computes its shape once
    // before the answer comes, and an answer equal to a jig's remembered sample still has a
    // shape to apply. What the jig makes of this sample is not the drag's outcome.
    cursorSample_ = true;
    acquireInput();
    cursorSample_ = false;
    DragStatus status = acquireInput();
    if (status == kNoChange) status = kNormal;
    if (status == kNormal) {
        applyInput();
        draggedEntity();
    }
    NotifyContext([&](AcEdInputContextReactor& r) { r.endDragSequence(status); });
    return status;
}

AcDbObjectId AcEdJig::append() {
    AcDbEntity* entity = draggedEntity();
    AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
    if (!entity || !database) return AcDbObjectId();
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, database->modelSpaceId(), AcDb::kForWrite) != Acad::eOk)
        return AcDbObjectId();
    AcDbObjectId id;
    const Acad::ErrorStatus status = space->appendAcDbEntity(id, entity);
    space->close();
    if (status != Acad::eOk) return AcDbObjectId();
    entity->close();
    return id;
}

void AcEdJig::setDispPrompt(const ACHAR* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    prompt_ = zun::cad::FormatWide(format, arguments);
    va_end(arguments);
}

AcEdJig::DragStatus AcEdJig::Acquire(int kind, const AcGePoint3d* base, AcGePoint3d* point,
                                     double* value) {
    if (cursorSample_) {
        // The cursor rests on the rubber band's base, or else on the last point given: no
        // distance or angle from the base yet.
        if (point) *point = base ? *base : CursorRest();
        if (value) *value = 0.0;
        return kNormal;
    }
    int32_t flags = 0;
    if (!(controls_ & kNullResponseAccepted)) flags |= RSG_NONULL;
    if (controls_ & kNoZeroResponseAccepted) flags |= RSG_NOZERO;
    if (controls_ & kNoNegativeResponseAccepted) flags |= RSG_NONEG;
    if (controls_ & kAcceptOtherInputString) flags |= RSG_OTHER;
    acedInitGet(flags, keywords_.empty() ? nullptr : keywords_.c_str());
    ads_point ucsBase = {0, 0, 0};
    if (base) {
        const AcGePoint3d b = zun::cad::WorldToUcs(*base);
        ucsBase[0] = b.x;
        ucsBase[1] = b.y;
        ucsBase[2] = b.z;
    }
    const ACHAR* prompt = prompt_.empty() ? L"\nSpecify a point: " : prompt_.c_str();
    int status = RTERROR;
    ads_point answer = {0, 0, 0};
    double number = 0;
    switch (kind) {
        case kPointSample:
            status = acedGetPoint(base ? ucsBase : nullptr, prompt, answer);
            break;
        case kDistanceSample:
            status = acedGetDist(base ? ucsBase : nullptr, prompt, &number);
            break;
        default:
            status = acedGetAngle(base ? ucsBase : nullptr, prompt, &number);
            break;
    }
    switch (status) {
        case RTNORM:
            if (point) *point = zun::cad::UcsToWorld(AcGePoint3d(answer[0], answer[1], answer[2]));
            if (value) *value = number;
            return kNormal;
        case RTNONE:
            return kNull;
        case RTKWORD: {
            ACHAR text[kKeywordCapacity];
            if (acedGetInput(text, kKeywordCapacity) != RTNORM) return kOther;
            const auto keywords = zun::cad::ParseKeywordList(keywords_);
            for (size_t i = 0; i < keywords.size() && i < 9; ++i)
                if (keywords[i].local == text || keywords[i].global == text)
                    return static_cast<DragStatus>(kKW1 - static_cast<int32_t>(i));
            return kOther;
        }
        default:
            return kCancel;
    }
}

AcEdJig::DragStatus AcEdJig::acquirePoint(AcGePoint3d& point) {
    return Acquire(kPointSample, nullptr, &point, nullptr);
}

AcEdJig::DragStatus AcEdJig::acquirePoint(AcGePoint3d& point, const AcGePoint3d& base) {
    return Acquire(kPointSample, &base, &point, nullptr);
}

AcEdJig::DragStatus AcEdJig::acquireDist(double& distance) {
    return Acquire(kDistanceSample, nullptr, nullptr, &distance);
}

AcEdJig::DragStatus AcEdJig::acquireDist(double& distance, const AcGePoint3d& base) {
    return Acquire(kDistanceSample, &base, nullptr, &distance);
}

AcEdJig::DragStatus AcEdJig::acquireAngle(double& angle) {
    return Acquire(kAngleSample, nullptr, nullptr, &angle);
}

AcEdJig::DragStatus AcEdJig::acquireAngle(double& angle, const AcGePoint3d& base) {
    return Acquire(kAngleSample, &base, nullptr, &angle);
}
