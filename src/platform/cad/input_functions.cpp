// The questions of the editor; see input_functions.h.
#include "platform/cad/input_functions.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "platform/cad/document_manager.h"
#include "platform/cad/edit_commands.h"
#include "platform/cad/editor_core.h"
#include "platform/cad/editor_pick.h"
#include "platform/cad/editor_sysvars.h"
#include "platform/cad/editor_text.h"
#include "platform/cad/input_parse.h"

namespace zun::cad {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kRadiansToDegrees = 180.0 / std::numbers::pi;
constexpr std::wstring_view kSecondPointPrompt = L"\nSpecify second point: ";
constexpr std::wstring_view kSelectObjectsPrompt = L"\nSelect objects: ";
constexpr std::wstring_view kSelectObjectPrompt = L"\nSelect object: ";
constexpr std::wstring_view kFirstCornerPrompt = L"\nSpecify first corner: ";
constexpr std::wstring_view kOtherCornerPrompt = L"\nSpecify opposite corner: ";

// What the next question was told by acedInitGet, and what the last keyword answer was.
struct InputState {
    int32_t flags = 0;
    std::vector<Keyword> keywords;
    std::wstring lastKeyword;
    bool hasKeyword = false;
    AcDbObjectIdArray previousSelection;
};

InputState& State() {
    static InputState state;
    return state;
}

// The settings of one question, taken from acedInitGet (which they then clear).
struct Question {
    std::wstring prompt;
    int32_t flags = 0;
    std::vector<Keyword> keywords;
};

Question TakeQuestion(const ACHAR* prompt, std::wstring_view fallback = L"") {
    InputState& state = State();
    Question question;
    question.prompt = prompt ? std::wstring(prompt) : std::wstring(fallback);
    question.flags = state.flags;
    question.keywords = std::move(state.keywords);
    state.flags = 0;
    state.keywords.clear();
    return question;
}

// The outcome of reading one answer.
struct Outcome {
    int code = RTNORM;
    std::wstring refusal;  // non-empty: the answer does not fit
};

Outcome Refusal(std::wstring why) {
    return {RTERROR, std::move(why)};
}

// Tries the question's keywords on a text answer. RTKWORD with the keyword recorded, or 0.
int TryKeyword(const Question& question, const std::string& text) {
    const std::wstring answer = WideFromUtf8(text);
    if (const Keyword* keyword = MatchKeyword(question.keywords, answer)) {
        const bool global = !answer.empty() && answer.front() == L'_';
        State().lastKeyword = global ? keyword->global : keyword->local;
        State().hasKeyword = true;
        return RTKWORD;
    }
    if (question.flags & RSG_OTHER) {
        State().lastKeyword = answer;
        State().hasKeyword = true;
        return RTKWORD;
    }
    return 0;
}

// Asks until an answer fits: `parse` reads a text answer into the caller's value and returns
// RTNORM or a refusal; keywords are tried when it refuses. Enter gives RTNONE unless refused.
template <typename Parse>
int AskUntilFit(const Question& question, Parse&& parse, bool blanksEnd = true,
                std::wstring_view enterRefusal = L"An answer is required.") {
    Editor& editor = TheEditor();
    for (;;) {
        const Reply reply = editor.Ask(question.prompt, blanksEnd);
        if (reply.kind == Answer::Kind::kCancel) return RTCAN;
        Outcome outcome;
        if (reply.kind == Answer::Kind::kEnter) {
            if (!(question.flags & RSG_NONULL)) return RTNONE;
            outcome = Refusal(std::wstring(enterRefusal));
        } else {
            outcome = parse(reply.text);
            if (!outcome.refusal.empty()) {
                if (const int keyword = TryKeyword(question, reply.text)) return keyword;
            }
        }
        if (outcome.refusal.empty()) return outcome.code;
        if (!editor.Refuse(reply, outcome.refusal)) return RTCAN;
    }
}

// Checks a number against the question's flags; a refusal text or empty.
std::wstring CheckNumber(const Question& question, double value) {
    if ((question.flags & RSG_NOZERO) && value == 0) return L"Value must not be zero.";
    if ((question.flags & RSG_NONEG) && value < 0) return L"Value must be positive.";
    return {};
}

AcApDocument* Document() {
    return acDocManager->curDocument();
}

// Answers a point: user coordinates in, after the filter; false when the filter refused it.
bool FinishPoint(const ParsedPoint& parsed, AcGePoint3d& ucs) {
    AcGePoint3d world;
    if (parsed.world) {
        world = parsed.point;
    } else {
        AcGePoint3d given = parsed.point;
        if (!parsed.hasZ) {
            AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
            given.z = database ? database->elevation() : 0;
        }
        world = UcsToWorld(given);
    }
    ObjectSnapPoint(&world);
    if (AcApDocument* document = Document()) {
        const AcGePoint3d lastWorld = UcsToWorld(document->LastPoint());
        if (!document->inputPointManager()->FilterPoint(document, lastWorld, world)) return false;
    }
    ucs = WorldToUcs(world);
    if (AcApDocument* document = Document()) document->SetLastPoint(ucs);
    return true;
}

// The entity of a handle (hex) in the working database, or null.
AcDbObjectId EntityByHandle(const std::string& hex) {
    AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
    if (!database || hex.empty()) return AcDbObjectId();
    const std::wstring wide = WideFromUtf8(hex);
    AcDbObjectId id;
    if (database->getAcDbObjectId(id, false, AcDbHandle(wide.c_str())) != Acad::eOk)
        return AcDbObjectId();
    if (id.isErased()) return AcDbObjectId();
    return id;
}

AcGePoint3d LastPoint() {
    AcApDocument* document = Document();
    return document ? document->LastPoint() : AcGePoint3d();
}

// Reads a point answer into `ucs`.
Outcome ParsePointAnswer(const std::string& text, AcGePoint3d& ucs) {
    const auto parsed = ParsePoint(text, LastPoint());
    if (!parsed) return Refusal(L"Invalid point.");
    if (!FinishPoint(*parsed, ucs)) return Refusal(L"The point was refused.");
    return {};
}

// A point answer that the drawing's limits refuse: LIMCHECK on, the question not told otherwise
// (RSG_NOLIM), and the point (world x and y) outside the limits.
bool OutsideLimits(int32_t flags, const AcGePoint3d& ucs) {
    if ((flags & RSG_NOLIM) || SysvarInt(L"LIMCHECK", 0) == 0) return false;
    AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
    if (!database) return false;
    const AcGePoint3d world = UcsToWorld(ucs);
    const AcGePoint3d lo = database->limmin(), hi = database->limmax();
    return world.x < lo.x || world.y < lo.y || world.x > hi.x || world.y > hi.y;
}

// A point answer of a point or corner question.
Outcome PointQuestionAnswer(const Question& question, const std::string& text, AcGePoint3d& ucs) {
    Outcome outcome = ParsePointAnswer(text, ucs);
    if (outcome.refusal.empty() && OutsideLimits(question.flags, ucs))
        return Refusal(L"**Outside limits");
    return outcome;
}

void Store(const AcGePoint3d& point, ads_point result) {
    result[0] = point.x;
    result[1] = point.y;
    result[2] = point.z;
}

AcGePoint3d FromAds(const ads_point point) {
    return AcGePoint3d(point[0], point[1], point[2]);
}

template <typename Notify>
void NotifyContext(Notify&& notification) {
    if (AcApDocument* document = Document())
        document->inputPointManager()->NotifyContext(notification);
}

// Asks a second point from `first` for a distance or an angle given by two points.
int AskSecondPoint(const AcGePoint3d& first, AcGePoint3d& second) {
    (void)first;
    Question question;
    question.prompt = kSecondPointPrompt;
    question.flags = RSG_NONULL;
    return AskUntilFit(question,
                       [&](const std::string& text) { return ParsePointAnswer(text, second); });
}

double PlaneAngle(const AcGePoint3d& from, const AcGePoint3d& to) {
    double angle = std::atan2(to.y - from.y, to.x - from.x);
    if (angle < 0) angle += kTwoPi;
    return angle;
}

double NormalizedAngle(double radians) {
    double angle = std::fmod(radians, kTwoPi);
    if (angle < 0) angle += kTwoPi;
    return angle;
}

int AskAngle(const ads_point base, const ACHAR* prompt, ads_real* result) {
    if (!result) return RTERROR;
    Question question = TakeQuestion(prompt);
    const AcGePoint3d basePoint = base ? FromAds(base) : AcGePoint3d();
    const AcGePoint3d* basePointer = base ? &basePoint : nullptr;
    NotifyContext(
        [&](AcEdInputContextReactor& r) { r.beginGetAngle(basePointer, question.prompt.c_str()); });
    double angle = 0;
    const int status = AskUntilFit(question, [&](const std::string& text) -> Outcome {
        if (const auto degrees = ParseNumber(text)) {
            angle = NormalizedAngle(*degrees / kRadiansToDegrees);
            if (const std::wstring why = CheckNumber(question, *degrees); !why.empty())
                return Refusal(why);
            return {};
        }
        if (!ParsePoint(text, LastPoint())) return Refusal(L"Requires a numeric angle or a point.");
        AcGePoint3d point;
        if (Outcome outcome = ParsePointAnswer(text, point); !outcome.refusal.empty())
            return outcome;
        if (base) {
            angle = PlaneAngle(basePoint, point);
            return {};
        }
        AcGePoint3d second;
        const int secondStatus = AskSecondPoint(point, second);
        if (secondStatus != RTNORM) return {secondStatus, {}};
        angle = PlaneAngle(point, second);
        return {};
    });
    if (status == RTNORM) *result = angle;
    NotifyContext([&](AcEdInputContextReactor& r) { r.endGetAngle(status, angle); });
    return status;
}

}  // namespace

}  // namespace zun::cad

using namespace zun::cad;

int acedInitGet(int32_t flags, const ACHAR* keywordList) {
    InputState& state = State();
    state.flags = flags;
    state.keywords = keywordList ? ParseKeywordList(keywordList) : std::vector<Keyword>{};
    return RTNORM;
}

int acedGetPoint(const ads_point base, const ACHAR* prompt, ads_point result) {
    if (!result) return RTERROR;
    Question question = TakeQuestion(prompt, L"\nSpecify a point: ");
    const AcGePoint3d basePoint = base ? FromAds(base) : AcGePoint3d();
    const AcGePoint3d* basePointer = base ? &basePoint : nullptr;
    NotifyContext([&](AcEdInputContextReactor& r) {
        r.beginPointInput(basePointer, question.prompt.c_str());
    });
    AcGePoint3d point;
    const int status = AskUntilFit(question, [&](const std::string& text) {
        return PointQuestionAnswer(question, text, point);
    });
    if (status == RTNORM) Store(point, result);
    NotifyContext([&](AcEdInputContextReactor& r) { r.endPointInput(status, point); });
    return status;
}

int acedGetCorner(const ads_point base, const ACHAR* prompt, ads_point result) {
    if (!base || !result) return RTERROR;
    Question question = TakeQuestion(prompt, kOtherCornerPrompt);
    const AcGePoint3d basePoint = FromAds(base);
    NotifyContext(
        [&](AcEdInputContextReactor& r) { r.beginGetCorner(&basePoint, question.prompt.c_str()); });
    AcGePoint3d point;
    const int status = AskUntilFit(question, [&](const std::string& text) {
        return PointQuestionAnswer(question, text, point);
    });
    if (status == RTNORM) Store(point, result);
    NotifyContext([&](AcEdInputContextReactor& r) { r.endGetCorner(status, point); });
    return status;
}

int acedGetDist(const ads_point base, const ACHAR* prompt, ads_real* result) {
    if (!result) return RTERROR;
    Question question = TakeQuestion(prompt, L"\nSpecify a distance: ");
    const AcGePoint3d basePoint = base ? FromAds(base) : AcGePoint3d();
    const AcGePoint3d* basePointer = base ? &basePoint : nullptr;
    NotifyContext([&](AcEdInputContextReactor& r) {
        r.beginGetDistance(basePointer, question.prompt.c_str());
    });
    double distance = 0;
    const auto measure = [&](const AcGePoint3d& a, const AcGePoint3d& b) {
        return (question.flags & RSG_2D) ? std::hypot(b.x - a.x, b.y - a.y) : a.distanceTo(b);
    };
    const int status = AskUntilFit(question, [&](const std::string& text) -> Outcome {
        if (const auto number = ParseNumber(text)) {
            distance = *number;
            return {RTNORM, CheckNumber(question, distance)};
        }
        if (!ParsePoint(text, LastPoint()))
            return Refusal(L"Requires a numeric distance or a point.");
        AcGePoint3d point;
        if (Outcome outcome = ParsePointAnswer(text, point); !outcome.refusal.empty())
            return outcome;
        if (base) {
            distance = measure(basePoint, point);
        } else {
            AcGePoint3d second;
            const int secondStatus = AskSecondPoint(point, second);
            if (secondStatus != RTNORM) return {secondStatus, {}};
            distance = measure(point, second);
        }
        return {RTNORM, CheckNumber(question, distance)};
    });
    if (status == RTNORM) *result = distance;
    NotifyContext([&](AcEdInputContextReactor& r) { r.endGetDistance(status, distance); });
    return status;
}

int acedGetAngle(const ads_point base, const ACHAR* prompt, ads_real* result) {
    return AskAngle(base, prompt, result);
}

int acedGetReal(const ACHAR* prompt, ads_real* result) {
    if (!result) return RTERROR;
    Question question = TakeQuestion(prompt, L"\nEnter a number: ");
    NotifyContext([&](AcEdInputContextReactor& r) { r.beginGetReal(question.prompt.c_str()); });
    double value = 0;
    const int status = AskUntilFit(question, [&](const std::string& text) -> Outcome {
        const auto number = ParseNumber(text);
        if (!number) return Refusal(L"Requires a number.");
        value = *number;
        return {RTNORM, CheckNumber(question, value)};
    });
    if (status == RTNORM) *result = value;
    NotifyContext([&](AcEdInputContextReactor& r) { r.endGetReal(status, value); });
    return status;
}

int acedGetInt(const ACHAR* prompt, int* result) {
    return zun::cad::AskIntegerUpTo(prompt, INT16_MAX, result);
}

namespace zun::cad {

int AskIntegerUpTo(const ACHAR* prompt, int32_t highest, int* result) {
    if (!result) return RTERROR;
    Question question = TakeQuestion(prompt, L"\nEnter an integer: ");
    // The refusal names the range the question really takes.
    const int32_t lowest =
        (question.flags & RSG_NONEG) ? ((question.flags & RSG_NOZERO) ? 1 : 0) : INT16_MIN;
    const std::wstring range = L"Requires an integer between " + std::to_wstring(lowest) +
                               L" and " + std::to_wstring(highest) + L".";
    NotifyContext([&](AcEdInputContextReactor& r) { r.beginGetInteger(question.prompt.c_str()); });
    int value = 0;
    const int status = AskUntilFit(question, [&](const std::string& text) -> Outcome {
        const auto number = ParseNumber(text);
        if (!number || *number != std::floor(*number) || *number < INT16_MIN || *number > highest)
            return Refusal(range);
        value = static_cast<int>(*number);
        return {RTNORM, CheckNumber(question, value)};
    });
    if (status == RTNORM) *result = value;
    NotifyContext([&](AcEdInputContextReactor& r) { r.endGetInteger(status, value); });
    return status;
}

}  // namespace zun::cad

int acedGetKword(const ACHAR* prompt, ACHAR* result, size_t length) {
    if (!result || length == 0) return RTERROR;
    Question question = TakeQuestion(prompt);
    NotifyContext([&](AcEdInputContextReactor& r) { r.beginGetKeyword(question.prompt.c_str()); });
    std::wstring chosen;
    const int status = AskUntilFit(question, [&](const std::string&) -> Outcome {
        // Only keywords (or any text with RSG_OTHER) fit; AskUntilFit tries them on refusal.
        return Refusal(L"Invalid option keyword.");
    });
    int answer = status;
    if (status == RTKWORD) {
        chosen = State().lastKeyword;
        if (chosen.size() >= length) {
            answer = RTINPUTTRUNCATED;
            chosen.resize(length - 1);
        } else {
            answer = RTNORM;
        }
        std::wmemcpy(result, chosen.c_str(), chosen.size() + 1);
    } else if (status == RTNONE) {
        result[0] = L'\0';
    }
    NotifyContext([&](AcEdInputContextReactor& r) { r.endGetKeyword(answer, chosen.c_str()); });
    return answer;
}

int acedGetString(int spacesAllowed, const ACHAR* prompt, ACHAR* result, size_t length) {
    if (!result || length == 0) return RTERROR;
    Question question = TakeQuestion(prompt);
    question.flags &= ~RSG_NONULL;
    Editor& editor = TheEditor();
    if (editor.StopIfAskedAgain(question.prompt)) return RTCAN;
    NotifyContext([&](AcEdInputContextReactor& r) { r.beginGetString(question.prompt.c_str()); });
    std::wstring text;
    Question plain = question;
    plain.keywords.clear();
    plain.flags &= ~RSG_OTHER;
    const int status = AskUntilFit(
        plain,
        [&](const std::string& answer) -> Outcome {
            text = WideFromUtf8(answer);
            if (text.size() >= length)
                return Refusal(L"The text is longer than " + std::to_wstring(length - 1) +
                               L" characters.");
            return {};
        },
        spacesAllowed == 0);
    int answer = status;
    if (status == RTNONE) {
        text.clear();
        answer = RTNORM;
    }
    if (answer == RTNORM) std::wmemcpy(result, text.c_str(), text.size() + 1);
    if (status == RTNORM) editor.NoteTextAnswer(question.prompt);
    NotifyContext([&](AcEdInputContextReactor& r) { r.endGetString(answer, text.c_str()); });
    return answer;
}

int acedGetInput(ACHAR* result, size_t length) {
    InputState& state = State();
    if (!result || length == 0 || !state.hasKeyword) return RTERROR;
    const std::wstring& text = state.lastKeyword;
    const size_t copied = std::min(text.size(), length - 1);
    std::wmemcpy(result, text.c_str(), copied);
    result[copied] = L'\0';
    return copied < text.size() ? RTINPUTTRUNCATED : RTNORM;
}

namespace {

// Picks an entity at an answer: a point on it, or "Last".
int PickAnswer(const Question& question, ads_name entity, ads_point point) {
    AcDbObjectId picked;
    AcGePoint3d at;
    const int status = AskUntilFit(question, [&](const std::string& text) -> Outcome {
        const std::string upper = AsciiUpper(TrimBlanks(text));
        if (!upper.empty() && upper[0] == '#') {
            picked = EntityByHandle(upper.substr(1));
            if (picked.isNull()) return Refusal(L"No entity has that handle.");
            return {};
        }
        if (upper == "L" || upper == "LAST") {
            AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
            picked = database ? database->zunLastEntity() : AcDbObjectId();
            if (picked.isNull() || picked.isErased()) return Refusal(L"The drawing has no entity.");
            return {};
        }
        if (!ParsePoint(text, LastPoint())) return Refusal(L"Invalid point or option keyword.");
        if (Outcome outcome = ParsePointAnswer(text, at); !outcome.refusal.empty()) return outcome;
        picked = PickEntityAt(UcsToWorld(at));
        return {picked.isNull() ? RTERROR : RTNORM, {}};
    });
    if (status == RTNONE) return RTERROR;  // nothing picked
    if (status == RTNORM) {
        acdbGetAdsName(entity, picked);
        if (point) Store(at, point);
    }
    return status;
}

}  // namespace

int acedEntSel(const ACHAR* prompt, ads_name entity, ads_point point) {
    if (!entity) return RTERROR;
    Question question = TakeQuestion(prompt, kSelectObjectPrompt);
    NotifyContext([&](AcEdInputContextReactor& r) { r.beginEntsel(question.prompt.c_str()); });
    const int status = PickAnswer(question, entity, point);
    if (status == RTERROR) TheEditor().PrintLine("Nothing found.");
    NotifyContext([&](AcEdInputContextReactor& r) { r.endEntsel(status); });
    return status;
}

int acedNEntSelP(const ACHAR* prompt, ads_name entity, ads_point point, int pickFlag,
                 ads_matrix transform, resbuf** references) {
    if (!entity || !point) return RTERROR;
    if (references) *references = nullptr;
    if (transform)
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) transform[row][column] = row == column;
    Question question = TakeQuestion(prompt, kSelectObjectPrompt);
    NotifyContext([&](AcEdInputContextReactor& r) { r.beginNentsel(question.prompt.c_str()); });
    int status;
    if (pickFlag) {
        const AcDbObjectId picked = PickEntityAt(UcsToWorld(FromAds(point)));
        status = picked.isNull() ? RTERROR : RTNORM;
        if (status == RTNORM) acdbGetAdsName(entity, picked);
    } else {
        status = PickAnswer(question, entity, point);
    }
    NotifyContext([&](AcEdInputContextReactor& r) { r.endNentsel(status); });
    return status;
}

namespace {

// The interactive selection: picks, windows and crossings added or removed until Enter.
int AskSelection(const resbuf* filter, bool single, AcDbObjectIdArray& chosen) {
    Editor& editor = TheEditor();
    bool removing = false;
    for (;;) {
        Question question;
        question.prompt = removing ? L"\nRemove objects: " : kSelectObjectsPrompt;
        const Reply reply = editor.Ask(question.prompt);
        if (reply.kind == Answer::Kind::kCancel) return RTCAN;
        if (reply.kind == Answer::Kind::kEnter) return chosen.isEmpty() ? RTERROR : RTNORM;
        const std::string word = AsciiUpper(TrimBlanks(reply.text));
        AcDbObjectIdArray found;
        if (!word.empty() && word[0] == '#') {
            const AcDbObjectId id = EntityByHandle(word.substr(1));
            if (id.isNull()) {
                if (!editor.Refuse(reply, L"No entity has that handle.")) return RTCAN;
                continue;
            }
            if (EntityMatchesFilter(id, filter)) found.append(id);
        } else if (word == "ALL") {
            SelectAll(acdbHostApplicationServices()->workingDatabase(), filter, found);
        } else if (word == "L" || word == "LAST") {
            AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
            const AcDbObjectId last = database ? database->zunLastEntity() : AcDbObjectId();
            if (!last.isNull() && !last.isErased() && EntityMatchesFilter(last, filter))
                found.append(last);
        } else if (word == "P" || word == "PREVIOUS") {
            for (const AcDbObjectId& id : State().previousSelection)
                if (!id.isErased()) found.append(id);
        } else if (word == "R" || word == "REMOVE") {
            removing = true;
            continue;
        } else if (word == "A" || word == "ADD") {
            removing = false;
            continue;
        } else if (word == "W" || word == "WINDOW" || word == "C" || word == "CROSSING") {
            const bool crossing = word[0] == 'C';
            ads_point first, second;
            if (acedGetPoint(nullptr, kFirstCornerPrompt.data(), first) != RTNORM) return RTCAN;
            if (acedGetCorner(first, kOtherCornerPrompt.data(), second) != RTNORM) return RTCAN;
            SelectInWindow(FromAds(first), FromAds(second), crossing, filter, found);
        } else {
            AcGePoint3d at;
            const Outcome outcome = ParsePointAnswer(reply.text, at);
            if (!outcome.refusal.empty()) {
                if (!editor.Refuse(reply,
                                   L"Expects a point or Window/Crossing/ALL/Last/"
                                   L"Previous/Add/Remove."))
                    return RTCAN;
                continue;
            }
            const AcDbObjectId picked = PickEntityAt(UcsToWorld(at));
            if (!picked.isNull() && EntityMatchesFilter(picked, filter)) found.append(picked);
        }
        int32_t changed = 0;
        for (const AcDbObjectId& id : found) {
            const bool present = chosen.contains(id);
            if (removing && present) {
                chosen.remove(id);
                ++changed;
            } else if (!removing && !present) {
                chosen.append(id);
                ++changed;
            }
        }
        editor.PrintLine(std::to_string(found.length()) + " found" +
                         (removing ? ", " + std::to_string(changed) + " removed" : ""));
        if (single && !chosen.isEmpty()) return RTNORM;
    }
}

}  // namespace

int acedSSGet(const ACHAR* mode, const void* point1, const void* point2, const resbuf* filter,
              ads_name set) {
    if (!set) return RTERROR;
    ads_name_clear(set);
    if (filter && !IsFilterWellFormed(filter)) return RTERROR;
    std::wstring kind = mode ? AsciiUpper(std::wstring_view(mode)) : L"";
    while (!kind.empty() && kind.front() == L'_') kind.erase(0, 1);
    AcDbDatabase* database = acdbHostApplicationServices()->workingDatabase();
    if (!database) return RTERROR;
    NotifyContext([&](AcEdInputContextReactor& r) { r.beginSSGet(mode ? mode : L""); });
    AcDbObjectIdArray chosen;
    int status = RTNORM;
    const auto* first = static_cast<const double*>(point1);
    const auto* second = static_cast<const double*>(point2);
    if (kind.empty() || kind == L":S") {
        status = AskSelection(filter, kind == L":S", chosen);
    } else if (kind == L"X" || kind == L"A") {
        SelectAll(database, filter, chosen);
    } else if (kind == L"L") {
        const AcDbObjectId last = database->zunLastEntity();
        if (!last.isNull() && !last.isErased() && EntityMatchesFilter(last, filter))
            chosen.append(last);
    } else if (kind == L"P") {
        for (const AcDbObjectId& id : State().previousSelection)
            if (!id.isErased() && EntityMatchesFilter(id, filter)) chosen.append(id);
    } else if ((kind == L"W" || kind == L"C") && first && second) {
        SelectInWindow(FromAds(first), FromAds(second), kind == L"C", filter, chosen);
    } else if (kind == L"I") {
        // No pick-first selection is ever made here.
    } else {
        status = RTERROR;
    }
    if (status == RTNORM && chosen.isEmpty()) status = RTERROR;
    if (status == RTNORM) {
        status = MakeSelectionSet(chosen, set);
        State().previousSelection = chosen;
    }
    NotifyContext([&](AcEdInputContextReactor& r) { r.endSSGet(status); });
    return status;
}

int acedRedraw(const ads_name, int) {
    return RTNORM;
}
int acedGrDraw(const ads_point, const ads_point, int, int) {
    return RTNORM;
}
int acedTextPage() {
    return RTNORM;
}
int acedGraphScr() {
    return RTNORM;
}
