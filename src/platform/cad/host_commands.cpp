// The host's own commands; see host_commands.h.
#include "platform/cad/host_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "platform/cad/command_stack.h"
#include "platform/cad/database_dxf.h"
#include "platform/cad/database_entities.h"
#include "platform/cad/database_tables.h"
#include "platform/cad/document_manager.h"
#include "platform/cad/edit_commands.h"
#include "platform/cad/editor_core.h"
#include "platform/cad/editor_output.h"
#include "platform/cad/editor_pick.h"
#include "platform/cad/editor_reactor.h"
#include "platform/cad/editor_sysvars.h"
#include "platform/cad/editor_text.h"
#include "platform/cad/explode_command.h"
#include "platform/cad/host_file_dialog.h"
#include "platform/cad/input_functions.h"
#include "platform/cad/module_loader.h"
#include "platform/os/system_error.h"

namespace zun::cad {

namespace {

// Longest answer of the file-name and variable-name questions, and of an option.
constexpr size_t kAnswerCapacity = 4096;
constexpr size_t kKeywordCapacity = 64;
constexpr double kDegreesToRadians = std::numbers::pi / 180.0;

Editor& Ed() {
    return TheEditor();
}

// Asks a text with blanks allowed; false on cancel.
bool AskText(const std::wstring& prompt, std::wstring& answer) {
    std::vector<ACHAR> buffer(kAnswerCapacity);
    if (acedGetString(1, prompt.c_str(), buffer.data(), buffer.size()) != RTNORM) return false;
    answer = buffer.data();
    return true;
}

// Asks a keyword of `keywords`; the chosen word, `fallback` on Enter, empty on cancel.
std::wstring AskKeyword(const std::wstring& prompt, const wchar_t* keywords,
                        const std::wstring& fallback) {
    ACHAR chosen[kKeywordCapacity];
    acedInitGet(0, keywords);
    const int status = acedGetKword(prompt.c_str(), chosen, kKeywordCapacity);
    if (status == RTNONE) return fallback;
    if (status != RTNORM) return {};
    return chosen;
}

std::wstring PointText(const AcGePoint3d& p) {
    wchar_t text[128];
    std::swprintf(text, 128, L"%.4f,%.4f", p.x, p.y);
    return text;
}

std::wstring PointText3(const AcGePoint3d& p) {
    wchar_t text[160];
    std::swprintf(text, 160, L"%.4f,%.4f,%.4f", p.x, p.y, p.z);
    return text;
}

// Appends an entity to model space of the working database (it closes it).
bool AppendToModelSpace(AcDbEntity* entity) {
    AcDbDatabase* database = WorkingDatabase();
    entity->setDatabaseDefaults(database);
    AcDbBlockTableRecord* space = nullptr;
    if (acdbOpenObject(space, database->modelSpaceId(), AcDb::kForWrite) != Acad::eOk) {
        delete entity;
        return false;
    }
    const Acad::ErrorStatus status = space->appendAcDbEntity(entity);
    space->close();
    if (status != Acad::eOk) {
        delete entity;
        return false;
    }
    entity->close();
    return true;
}

AcGeVector3d UcsNormal() {
    AcDbDatabase* database = WorkingDatabase();
    return database->ucsxdir().crossProduct(database->ucsydir()).normal();
}

// Marks the running command cancelled, for a question that ended without a cancel answer.
void CancelCommand() {
    if (CommandFrame* frame = Ed().CurrentFrame()) frame->cancelled = true;
}

// Asks through the file dialog (FILEDIA 1); false, with the command cancelled, when the dialog was
// cancelled.
bool AskPathByDialog(bool save, const std::wstring& question, const std::wstring& current,
                     std::wstring& path) {
    const std::optional<std::wstring> chosen = AskFileByDialog({save, question, current});
    if (!chosen) {
        CancelCommand();
        return false;
    }
    path = DrawingPathFromAnswer(*chosen);
    return true;
}

// Asks for a file name to save to; `current` is the default (may be empty).
bool AskSavePath(const std::wstring& question, const std::wstring& current, std::wstring& path) {
    if (FileDialogWanted()) return AskPathByDialog(true, question, current, path);
    const std::wstring prompt =
        L"\n" + question + (current.empty() ? L"" : L" <" + current + L">") + L": ";
    for (;;) {
        std::wstring answer;
        if (!AskText(prompt, answer)) return false;
        if (answer.empty()) {
            if (current.empty()) {
                Reply reply;
                reply.kind = Answer::Kind::kEnter;
                reply.origin = Ed().LastOrigin();
                if (!Ed().Refuse(reply, L"A file name is required.")) return false;
                continue;
            }
            path = current;
            return true;
        }
        path = DrawingPathFromAnswer(answer);
        return true;
    }
}

AcApDocument* CurrentDocument() {
    return acDocManager->curDocument();
}

// Saves the current document under its name, asking one when it has none.
bool QuickSave(AcApDocument* document) {
    std::wstring path = document->fileName();
    if (path.empty() && !AskSavePath(L"Save drawing as", document->docTitle(), path)) {
        if (CommandFrame* frame = Ed().CurrentFrame()) frame->cancelled = true;
        return false;
    }
    return SaveDocument(document, path);
}

// Asks whether to save a changed drawing before it is closed: false when the user cancelled
// (or the save failed), so that the drawing stays open.
// Set while the session ends at the end of a script: no drawing is saved, nothing is asked.
bool gDiscardingChanges = false;

bool OfferSave(AcApDocument* document) {
    if (!document->Modified() || gDiscardingChanges) return true;
    const std::wstring answer = AskKeyword(
        L"\nSave changes to " + std::wstring(document->docTitle()) + L"? [Yes/No/Cancel] <Yes>: ",
        L"Yes No Cancel", L"Yes");
    if (answer.empty() || answer == L"Cancel") {
        if (CommandFrame* frame = Ed().CurrentFrame()) frame->cancelled = true;
        return false;
    }
    if (answer == L"No") return true;
    return QuickSave(document);
}

// NEW ---------------------------------------------------------------------------------------
void CmdNew() {
    acDocManager->New();
}

// OPEN --------------------------------------------------------------------------------------
// Asks for the drawing to open; false (the command cancelled) when none was given.
bool AskOpenPath(std::wstring& path) {
    if (FileDialogWanted()) return AskPathByDialog(false, L"Select file", L"", path);
    std::wstring answer;
    if (!AskText(L"\nEnter name of drawing to open: ", answer)) return false;
    if (answer.empty()) {
        CancelCommand();
        return false;
    }
    path = DrawingPathFromAnswer(answer);
    return true;
}

void CmdOpen() {
    std::wstring path;
    if (!AskOpenPath(path)) return;
    const std::wstring fullName = FullDrawingName(path);
    for (const auto& document : acDocManager->Documents()) {
        if (std::wstring_view(document->fileName()) == fullName) {
            Ed().PrintLine(L"The drawing " + path + L" is open already; it is made current.");
            if (acDocManager->setCurDocument(document.get()) != Acad::eOk)
                Ed().CommandFailed("cannot switch drawings now");
            return;
        }
    }
    std::string error;
    if (!acDocManager->Open(path, error)) Ed().CommandFailed(error);
}

// QSAVE, SAVE, SAVEAS ---------------------------------------------------------------------
void CmdQSave() {
    if (!NeedDrawing()) return;
    QuickSave(CurrentDocument());
}

void CmdSaveAs() {
    if (!NeedDrawing()) return;
    AcApDocument* document = CurrentDocument();
    std::wstring current = document->fileName();
    if (current.empty()) current = document->docTitle();
    std::wstring path;
    if (!AskSavePath(L"Save drawing as", current, path)) return;
    SaveDocument(document, path);
}

// CLOSE, QUIT, EXIT -------------------------------------------------------------------------
void CmdClose() {
    if (!NeedDrawing()) return;
    AcApDocument* document = CurrentDocument();
    if (!OfferSave(document)) return;
    Ed().ScheduleClose(document);
}

void CmdQuit() {
    // Ask about every changed drawing first, so that a cancel leaves them all open.
    for (const auto& document : acDocManager->Documents()) {
        if (document.get() != CurrentDocument()) acDocManager->setCurDocument(document.get());
        if (!OfferSave(document.get())) return;
    }
    acedEditor->notify([](AcEditorReactor& r) { r.beginQuit(); });
    for (auto it = acDocManager->Documents().rbegin(); it != acDocManager->Documents().rend(); ++it)
        Ed().ScheduleClose(it->get());
    Ed().RequestQuit();
}

// SWITCH ------------------------------------------------------------------------------------
void CmdSwitch() {
    const auto& documents = acDocManager->Documents();
    if (documents.empty()) {
        Ed().CommandFailed("no drawing is open");
        return;
    }
    std::size_t currentIndex = 0;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        const bool current = documents[i].get() == CurrentDocument();
        if (current) currentIndex = i;
        Ed().PrintLine(L"  " + std::to_wstring(i + 1) + L"  " + documents[i]->docTitle() +
                       (current ? L"  (current)" : L""));
    }
    const std::size_t next = (currentIndex + 1) % documents.size();
    const std::wstring prompt =
        L"\nDrawing to make current (number or name) <" + std::to_wstring(next + 1) + L">: ";
    AcApDocument* chosen = nullptr;
    for (;;) {
        std::wstring answer;
        if (!AskText(prompt, answer)) return;
        if (answer.empty()) {
            chosen = documents[next].get();
            break;
        }
        const std::string text = Utf8FromWide(answer);
        char* end = nullptr;
        const int64_t number = std::strtoll(text.c_str(), &end, 10);
        if (*end == '\0' && number >= 1 && static_cast<std::size_t>(number) <= documents.size()) {
            chosen = documents[static_cast<std::size_t>(number) - 1].get();
            break;
        }
        for (const auto& document : documents)
            if (AsciiUpper(std::wstring_view(document->docTitle())) == AsciiUpper(answer) ||
                std::wstring_view(document->fileName()) == answer)
                chosen = document.get();
        if (chosen) break;
        Reply reply;
        reply.kind = Answer::Kind::kText;
        reply.text = text;
        reply.origin = Ed().LastOrigin();
        if (!Ed().Refuse(reply, L"No open drawing has that number or name.")) return;
    }
    if (acDocManager->setCurDocument(chosen) != Acad::eOk)
        Ed().CommandFailed("switching drawings is not allowed now");
}

// SETVAR ------------------------------------------------------------------------------------
void CmdSetvar() {
    std::wstring name;
    for (;;) {
        if (!AskText(L"\nEnter variable name or [?]: ", name)) return;
        if (name == L"?") {
            for (const std::wstring& each : SessionSysvarNames()) {
                std::wstring value;
                if (SysvarText(each, value)) Ed().PrintLine(L"  " + each + L" = " + value);
            }
            return;
        }
        std::wstring value;
        if (!name.empty() && SysvarText(name, value)) break;
        Reply reply;
        reply.kind = name.empty() ? Answer::Kind::kEnter : Answer::Kind::kText;
        reply.text = Utf8FromWide(name);
        reply.origin = Ed().LastOrigin();
        if (!Ed().Refuse(reply, L"Unknown variable name.")) return;
    }
    std::wstring current;
    SysvarText(name, current);
    const std::wstring prompt =
        L"\nEnter new value for " + AsciiUpper(name) + L" <" + current + L">: ";
    for (;;) {
        std::wstring answer;
        if (!AskText(prompt, answer)) return;
        if (answer.empty()) return;
        std::wstring why;
        if (SetSysvarFromText(name, Utf8FromWide(answer), why)) return;
        Reply reply;
        reply.kind = Answer::Kind::kText;
        reply.text = Utf8FromWide(answer);
        reply.origin = Ed().LastOrigin();
        if (!Ed().Refuse(reply, why)) return;
    }
}

// UCS ---------------------------------------------------------------------------------------
void CmdUcs() {
    if (!NeedDrawing()) return;
    AcDbDatabase* database = WorkingDatabase();
    acedInitGet(0, L"World Origin Z 3point");
    ads_point point;
    const int status = acedGetPoint(
        nullptr, L"\nSpecify origin of UCS or [World/Origin/Z/3point] <World>: ", point);
    const AcGePoint3d origin = database->ucsorg();
    const AcGeVector3d xAxis = database->ucsxdir(), yAxis = database->ucsydir();
    if (status == RTCAN) return;
    if (status == RTNONE) {
        database->setUcs(AcGePoint3d::kOrigin, AcGeVector3d::kXAxis, AcGeVector3d::kYAxis);
        return;
    }
    if (status == RTNORM) {
        database->setUcs(UcsToWorld(AcGePoint3d(point[0], point[1], point[2])), xAxis, yAxis);
        return;
    }
    ACHAR keyword[kKeywordCapacity];
    acedGetInput(keyword, kKeywordCapacity);
    const std::wstring chosen = keyword;
    if (chosen == L"World") {
        database->setUcs(AcGePoint3d::kOrigin, AcGeVector3d::kXAxis, AcGeVector3d::kYAxis);
    } else if (chosen == L"Origin") {
        if (acedGetPoint(nullptr, L"\nSpecify new origin point <0,0,0>: ", point) != RTNORM) return;
        database->setUcs(UcsToWorld(AcGePoint3d(point[0], point[1], point[2])), xAxis, yAxis);
    } else if (chosen == L"Z") {
        double degrees = 90;
        const int answer = acedGetReal(L"\nSpecify rotation angle about Z axis <90>: ", &degrees);
        if (answer != RTNORM && answer != RTNONE) return;
        const AcGeVector3d normal = xAxis.crossProduct(yAxis).normal();
        const double angle = degrees * kDegreesToRadians;
        const AcGeVector3d newX = xAxis * std::cos(angle) + yAxis * std::sin(angle);
        database->setUcs(origin, newX, normal.crossProduct(newX).normal());
    } else {
        ads_point o, onX, onY;
        if (acedGetPoint(nullptr, L"\nSpecify new origin point <0,0,0>: ", o) != RTNORM) return;
        if (acedGetPoint(o, L"\nSpecify point on positive portion of X-axis: ", onX) != RTNORM)
            return;
        if (acedGetPoint(o, L"\nSpecify point on positive-Y portion of the UCS XY plane: ", onY) !=
            RTNORM)
            return;
        const AcGePoint3d wo = UcsToWorld(AcGePoint3d(o[0], o[1], o[2]));
        const AcGeVector3d newX = (UcsToWorld(AcGePoint3d(onX[0], onX[1], onX[2])) - wo).normal();
        const AcGeVector3d towardY = UcsToWorld(AcGePoint3d(onY[0], onY[1], onY[2])) - wo;
        const AcGeVector3d normal = newX.crossProduct(towardY);
        if (newX.isZeroLength() || normal.isZeroLength()) {
            Ed().CommandFailed("the three points do not define a plane");
            return;
        }
        database->setUcs(wo, newX, normal.normal().crossProduct(newX).normal());
    }
}

// LIMITS ------------------------------------------------------------------------------------
bool SetLimit(const wchar_t* name, const ads_point point) {
    resbuf value{};
    value.restype = RTPOINT;
    value.resval.rpoint[0] = point[0];
    value.resval.rpoint[1] = point[1];
    value.resval.rpoint[2] = 0;
    return acedSetVar(name, &value) == RTNORM;
}

void CmdLimits() {
    if (!NeedDrawing()) return;
    AcDbDatabase* database = WorkingDatabase();
    const AcGePoint3d lo = database->limmin(), hi = database->limmax();
    acedInitGet(0, L"ON OFF");
    ads_point lower = {lo.x, lo.y, 0};
    const int status = acedGetPoint(
        nullptr, (L"\nSpecify lower left corner or [ON/OFF] <" + PointText(lo) + L">: ").c_str(),
        lower);
    if (status == RTCAN) return;
    if (status == RTKWORD) {
        ACHAR keyword[kKeywordCapacity];
        acedGetInput(keyword, kKeywordCapacity);
        resbuf check{};
        check.restype = RTSHORT;
        check.resval.rint = std::wstring_view(keyword) == L"ON" ? 1 : 0;
        acedSetVar(L"LIMCHECK", &check);
        return;
    }
    if (status == RTNONE) {
        lower[0] = lo.x;
        lower[1] = lo.y;
    }
    ads_point upper = {hi.x, hi.y, 0};
    const int second = acedGetPoint(
        nullptr, (L"\nSpecify upper right corner <" + PointText(hi) + L">: ").c_str(), upper);
    if (second == RTCAN) return;
    if (second == RTNONE) {
        upper[0] = hi.x;
        upper[1] = hi.y;
    }
    if (!SetLimit(L"LIMMIN", lower) || !SetLimit(L"LIMMAX", upper))
        Ed().CommandFailed("cannot set the limits");
}

// LINE --------------------------------------------------------------------------------------
void CmdLine() {
    if (!NeedDrawing()) return;
    ads_point first, from;
    if (acedGetPoint(nullptr, L"\nSpecify first point: ", first) != RTNORM) return;
    ads_point_set(first, from);
    std::vector<AcGePoint3d> made;
    made.push_back(UcsToWorld(AcGePoint3d(first[0], first[1], first[2])));
    for (;;) {
        acedInitGet(0, made.size() >= 3 ? L"Close Undo" : L"Undo");
        ads_point to;
        const int status = acedGetPoint(from,
                                        made.size() >= 3 ? L"\nSpecify next point or [Close/Undo]: "
                                                         : L"\nSpecify next point or [Undo]: ",
                                        to);
        if (status == RTNONE || status == RTCAN) return;
        AcGePoint3d end;
        if (status == RTKWORD) {
            ACHAR keyword[kKeywordCapacity];
            acedGetInput(keyword, kKeywordCapacity);
            if (std::wstring_view(keyword) == L"Undo") {
                if (made.size() < 2) continue;
                AcDbDatabase* database = WorkingDatabase();
                ads_name last;
                if (acdbGetAdsName(last, database->zunLastEntity()) == Acad::eOk) acdbEntDel(last);
                made.pop_back();
                const AcGePoint3d back = WorldToUcs(made.back());
                from[0] = back.x;
                from[1] = back.y;
                from[2] = back.z;
                continue;
            }
            end = made.front();  // Close
        } else {
            end = UcsToWorld(AcGePoint3d(to[0], to[1], to[2]));
        }
        auto* line = new AcDbLine(made.back(), end);
        line->setNormal(UcsNormal());
        if (!AppendToModelSpace(line)) {
            Ed().CommandFailed("cannot add the line to the drawing");
            return;
        }
        if (status == RTKWORD) return;
        made.push_back(end);
        ads_point_set(to, from);
    }
}

// CIRCLE ------------------------------------------------------------------------------------
void CmdCircle() {
    if (!NeedDrawing()) return;
    ads_point center;
    if (acedGetPoint(nullptr, L"\nSpecify center point for circle: ", center) != RTNORM) return;
    acedInitGet(RSG_NONULL | RSG_NOZERO | RSG_NONEG, L"Diameter");
    double radius = 0;
    int status = acedGetDist(center, L"\nSpecify radius of circle or [Diameter]: ", &radius);
    if (status == RTKWORD) {
        acedInitGet(RSG_NONULL | RSG_NOZERO | RSG_NONEG, nullptr);
        double diameter = 0;
        status = acedGetDist(center, L"\nSpecify diameter of circle: ", &diameter);
        radius = diameter / 2;
    }
    if (status != RTNORM) return;
    auto* circle = new AcDbCircle(UcsToWorld(AcGePoint3d(center[0], center[1], center[2])),
                                  UcsNormal(), radius);
    if (!AppendToModelSpace(circle)) Ed().CommandFailed("cannot add the circle to the drawing");
}

// ERASE, LIST ---------------------------------------------------------------------------------
// Selects objects; the set's ids, empty when nothing was selected or the user cancelled.
AcDbObjectIdArray SelectObjects() {
    ads_name set;
    AcDbObjectIdArray ids;
    if (acedSSGet(nullptr, nullptr, nullptr, nullptr, set) != RTNORM) return ids;
    SelectionSetIds(set, ids);
    acedSSFree(set);
    return ids;
}

void CmdExplode() {
    if (!NeedDrawing()) return;
    ExplodeEntities(SelectObjects());
}

void CmdErase() {
    if (!NeedDrawing()) return;
    for (const AcDbObjectId& id : SelectObjects()) {
        AcDbObject* object = nullptr;
        if (acdbOpenObject(object, id, AcDb::kForWrite) != Acad::eOk) continue;
        object->erase();
        object->close();
    }
}

std::wstring GroupValueText(const resbuf& item) {
    if (item.restype >= 10 && item.restype < 40)
        return PointText3(
            AcGePoint3d(item.resval.rpoint[0], item.resval.rpoint[1], item.resval.rpoint[2]));
    if (item.restype == -1 || item.restype == -2 || (item.restype >= 330 && item.restype < 370) ||
        (item.restype >= 390 && item.restype < 400)) {
        AcDbObjectId id;
        if (acdbGetObjectId(id, item.resval.rlname) == Acad::eOk && !id.isNull())
            return L"<" + WideFromUtf8(id.handle().hex()) + L">";
        return L"<none>";
    }
    switch (zun::cad::ValueKindOfCode(item.restype)) {
        case DxfValueKind::kString:
            return item.resval.rstring ? std::wstring(item.resval.rstring) : std::wstring();
        case DxfValueKind::kDouble: {
            wchar_t text[64];
            std::swprintf(text, 64, L"%.4f", item.resval.rreal);
            return text;
        }
        case DxfValueKind::kInt16:
        case DxfValueKind::kBool:
            return std::to_wstring(item.resval.rint);
        case DxfValueKind::kInt32:
            return std::to_wstring(item.resval.rlong);
        case DxfValueKind::kInt64:
            return std::to_wstring(item.resval.mnInt64);
        default:
            return L"...";
    }
}

void CmdList() {
    if (!NeedDrawing()) return;
    for (const AcDbObjectId& id : SelectObjects()) {
        ads_name name;
        if (acdbGetAdsName(name, id) != Acad::eOk) continue;
        resbuf* data = acdbEntGet(name);
        if (!data) continue;
        std::wstring type, layer;
        for (const resbuf* item = data; item; item = item->rbnext) {
            if (item->restype == 0 && item->resval.rstring) type = item->resval.rstring;
            if (item->restype == 8 && item->resval.rstring) layer = item->resval.rstring;
        }
        Ed().PrintLine(L"  " + type + L"  Layer: " + layer + L"  Handle = " +
                       WideFromUtf8(id.handle().hex()));
        for (const resbuf* item = data; item; item = item->rbnext) {
            if (item->restype == -1 || item->restype == 0 || item->restype == 5 ||
                item->restype == 8 || item->restype == 100 || item->restype == 330)
                continue;
            Ed().PrintLine(L"    " + std::to_wstring(item->restype) + L": " +
                           GroupValueText(*item));
        }
        acutRelRb(data);
    }
}

// HELP --------------------------------------------------------------------------------------
void CmdHelp() {
    std::wstring name;
    if (!AskText(L"\nEnter a command name <list all>: ", name)) return;
    if (name.empty()) {
        // The host's and the modules' commands in one list by name; the groups they are
        // registered in are bookkeeping, not something to type.
        std::map<std::wstring, bool> byName;
        for (const AcEdCommand* command : acedRegCmds->commands())
            byName[command->globalName()] |= (command->commandFlags() & ACRX_CMD_TRANSPARENT) != 0;
        Ed().PrintLine(L"Commands:");
        for (const auto& [global, transparent] : byName)
            Ed().PrintLine(L"  " + global +
                           (transparent ? L"  (transparent: '" + global + L")" : L""));
        Ed().PrintLine(L"A LISP function is called as (name arguments...).");
        return;
    }
    const AcEdCommand* command = acedRegCmds->lookupCmd(name.c_str());
    if (!command) {
        Reply reply;
        reply.kind = Answer::Kind::kText;
        reply.text = Utf8FromWide(name);
        reply.origin = Ed().LastOrigin();
        Ed().Refuse(reply, L"No command of that name.");
        return;
    }
    const FunctionHelp* help = FindFunctionHelp(command->localName());
    if (!help) help = FindFunctionHelp(command->globalName());
    // A topic the help file does not hold is looked for under the command's own name.
    if (!help || (acedHelp(help->file.data(), help->topic.data(), 0) != RTNORM &&
                  acedHelp(help->file.data(), command->globalName(), 0) != RTNORM))
        Ed().PrintLine(L"No help topic for " + std::wstring(command->globalName()) + L".");
}

// DXFOUT ------------------------------------------------------------------------------------
void CmdDxfOut() {
    if (!NeedDrawing()) return;
    AcApDocument* document = CurrentDocument();
    std::wstring path;
    if (!AskSavePath(L"Enter file name", document->fileName(), path)) return;
    AcDbDatabase* database = document->database();
    acedEditor->notify([&](AcEditorReactor& r) { r.beginDxfOut(database); });
    std::string text, error;
    const Acad::ErrorStatus status = WriteDxfText(*database, text, AcDb::kDHL_MC0_0, 16, path);
    if (status != Acad::eOk) {
        Ed().CommandFailed("cannot write " + Utf8FromWide(path) + ": " +
                           Utf8FromWide(acadErrorStatusText(status)));
        return;
    }
    if (!ReplaceFileSafely(Utf8FromWide(path), text, &error)) {
        Ed().CommandFailed("cannot write " + Utf8FromWide(path) + ": " + error);
        return;
    }
    acedEditor->notify([&](AcEditorReactor& r) { r.dxfOutComplete(database); });
}

struct HostCommand {
    const wchar_t* name;
    int32_t flags;
    AcRxFunctionPtr function;
};

constexpr HostCommand kHostCommands[] = {
    {L"NEW", ACRX_CMD_MODAL, CmdNew},
    {L"OPEN", ACRX_CMD_MODAL, CmdOpen},
    {L"QSAVE", ACRX_CMD_MODAL, CmdQSave},
    {L"SAVE", ACRX_CMD_MODAL, CmdSaveAs},
    {L"SAVEAS", ACRX_CMD_MODAL, CmdSaveAs},
    {L"CLOSE", ACRX_CMD_MODAL, CmdClose},
    {L"QUIT", ACRX_CMD_MODAL, CmdQuit},
    {L"EXIT", ACRX_CMD_MODAL, CmdQuit},
    {L"SWITCH", ACRX_CMD_MODAL, CmdSwitch},
    {L"SETVAR", ACRX_CMD_TRANSPARENT, CmdSetvar},
    {L"UCS", ACRX_CMD_MODAL, CmdUcs},
    {L"LIMITS", ACRX_CMD_TRANSPARENT, CmdLimits},
    {L"LINE", ACRX_CMD_MODAL, CmdLine},
    {L"CIRCLE", ACRX_CMD_MODAL, CmdCircle},
    {L"ERASE", ACRX_CMD_MODAL, CmdErase},
    {L"LIST", ACRX_CMD_MODAL, CmdList},
    {L"HELP", ACRX_CMD_TRANSPARENT, CmdHelp},
    {L"DXFOUT", ACRX_CMD_MODAL, CmdDxfOut},
    {L"EXPLODE", ACRX_CMD_MODAL, CmdExplode},
    {L"MOVE", ACRX_CMD_MODAL, CmdMove},
    {L"SCALE", ACRX_CMD_MODAL, CmdScale},
    {L"ROTATE", ACRX_CMD_MODAL, CmdRotate},
    {L"CHANGE", ACRX_CMD_MODAL, CmdChange},
    {L"TRIM", ACRX_CMD_MODAL, CmdTrim},
    {L"EXTEND", ACRX_CMD_MODAL, CmdExtend},
    {L"FILLET", ACRX_CMD_MODAL, CmdFillet},
    {L"REDRAW", ACRX_CMD_TRANSPARENT, CmdRedraw},
    {L"REGENALL", ACRX_CMD_TRANSPARENT, CmdRedraw},
};

}  // namespace

AcDbDatabase* WorkingDatabase() {
    return acdbHostApplicationServices()->workingDatabase();
}

bool NeedDrawing() {
    if (WorkingDatabase()) return true;
    TheEditor().CommandFailed("no drawing is open");
    return false;
}

std::wstring DrawingPathFromAnswer(std::wstring_view answer) {
    std::wstring path(answer);
    if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"')
        path = path.substr(1, path.size() - 2);
    if (!PathFromWide(path).has_extension()) path += L".dxf";
    return path;
}

bool SaveDocument(AcApDocument* document, const std::wstring& path) {
    AcDbDatabase* database = document->database();
    Modules().Broadcast(AcRx::kSaveMsg);
    acedEditor->notify([&](AcEditorReactor& r) { r.beginSave(database, path.c_str()); });
    os::SetLastSystemError(0);
    const Acad::ErrorStatus status = database->dxfOut(path.c_str());
    if (status != Acad::eOk) {
        acedEditor->notify([&](AcEditorReactor& r) { r.abortSave(database); });
        // A file that could not be replaced says why in the system's words (a full disk, a
        // folder that may not be written).
        const std::uint32_t system = os::LastSystemError();
        const std::wstring why = status == Acad::eFileAccessErr && system != 0
                                     ? os::SystemErrorText(system)
                                     : std::wstring(acadErrorStatusText(status));
        Ed().CommandFailed("cannot write " + Utf8FromWide(path) + ": " + Utf8FromWide(why));
        return false;
    }
    acedEditor->notify([&](AcEditorReactor& r) { r.saveComplete(database, path.c_str()); });
    return true;
}

namespace {

// Answers cancel to whatever is asked as the session ends, and counts the questions.
class NobodyThere : public AnswerSource {
public:
    Answer Next(std::string_view) override {
        ++asked;
        Answer cancel;
        cancel.kind = Answer::Kind::kCancel;
        return cancel;
    }
    int32_t asked = 0;
};

}  // namespace

void QuitDiscardingChanges() {
    // Whatever a module asks while its drawings close is cancelled: nobody is there to answer,
    // and the job said nothing of saving. That something was offered and not saved is said.
    NobodyThere nobody;
    Ed().Input().Push(&nobody);
    gDiscardingChanges = true;
    Ed().RunCommand(L"QUIT", false, true);
    gDiscardingChanges = false;
    Ed().Input().Pop();
    if (nobody.asked > 0)
        std::fprintf(stderr,
                     "zuncad: the session ended with a question nobody answered (shown above); "
                     "what it offered to save was not saved. End the script with QUIT to answer "
                     "it.\n");
}

void RegisterHostCommands() {
    for (const HostCommand& command : kHostCommands)
        acedRegCmds->addCommand(kHostCommandGroup, command.name, command.name, command.flags,
                                command.function);
}

}  // namespace zun::cad
