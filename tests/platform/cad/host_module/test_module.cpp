// A small module for testing the host: it speaks the module protocol, registers a few commands
// that ask every kind of question, defines LISP functions, watches the editor and the documents,
// and prints what happens as "[event ...]" lines, so that a test can read the order of events
// from the transcript.
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/cad/editor.h"
#include "platform/ui/message_box.h"

namespace {

constexpr const ACHAR* kGroup = L"ZUNTEST";
// The host interface the module says it was built for; the "old" build of it claims another.
#ifdef ZUN_TEST_OLD_API
constexpr int kApiMajor = 22;
#else
constexpr int kApiMajor = 23;
#endif

void Event(const std::wstring& text) {
    acutPrintf(L"[event %s]\n", text.c_str());
}

class EventReactor : public AcEditorReactor {
public:
    void commandWillStart(const ACHAR* name) override {
        Event(L"commandWillStart " + std::wstring(name));
    }
    void commandEnded(const ACHAR* name) override {
        Event(L"commandEnded " + std::wstring(name));
        if (std::wstring_view(name) == L"TQUIET") throw std::runtime_error("reactor trouble");
    }
    void commandCancelled(const ACHAR* name) override {
        Event(L"commandCancelled " + std::wstring(name));
    }
    void commandFailed(const ACHAR* name) override {
        Event(L"commandFailed " + std::wstring(name));
    }
    void beginSave(AcDbDatabase*, const ACHAR*) override { Event(L"beginSave"); }
    void saveComplete(AcDbDatabase*, const ACHAR*) override { Event(L"saveComplete"); }
    void abortSave(AcDbDatabase*) override { Event(L"abortSave"); }
    void beginClose(AcDbDatabase*) override { Event(L"beginClose"); }
};

class DocumentReactor : public AcApDocManagerReactor {
public:
    void documentBecameCurrent(AcApDocument* document) override {
        Event(L"documentBecameCurrent " + std::wstring(document->docTitle()));
    }
    void documentToBeDestroyed(AcApDocument* document) override {
        Event(L"documentToBeDestroyed " + std::wstring(document->docTitle()));
    }
};

// Moves every point to the nearest whole coordinates.
class GridFilter : public AcEdInputPointFilter {
public:
    Acad::ErrorStatus processInputPoint(const AcEdInputPoint& input,
                                        AcEdInputPointFilterResult& output) override {
        const AcGePoint3d p = input.computedPoint();
        output.setNewPoint(AcGePoint3d(std::floor(p.x + 0.5), std::floor(p.y + 0.5), 0));
        return Acad::eOk;
    }
};

class PointWatcher : public AcEdInputContextReactor {
public:
    void beginPointInput(const AcGePoint3d*, const ACHAR*) override { Event(L"beginPointInput"); }
    void endPointInput(int32_t status, const AcGePoint3d&) override {
        Event(L"endPointInput " + std::to_wstring(status));
    }
};

// A circle dragged by its radius from a centre, as the region jigs do.
class RadiusJig : public AcEdJig {
public:
    explicit RadiusJig(const AcGePoint3d& centre) : circle_(centre, AcGeVector3d::kZAxis, 0.025) {}
    DragStatus acquireInput() override {
        ++samples;
        return acquireDist(radius_, circle_.center());
    }
    bool applyInput() override {
        circle_.setRadius(radius_);
        return true;
    }
    AcDbEntity* draggedEntity() const override { return const_cast<AcDbCircle*>(&circle_); }
    double Radius() const { return circle_.radius(); }
    int samples = 0;

private:
    AcDbCircle circle_;
    double radius_ = 0;
};

struct ModuleState {
    EventReactor editorReactor;
    DocumentReactor documentReactor;
    GridFilter filter;
    PointWatcher watcher;
};

ModuleState& State() {
    static ModuleState state;
    return state;
}

void PrintStatus(const wchar_t* what, int status) {
    acutPrintf(L"%s status %d\n", what, status);
}

void CmdPoint() {
    ads_point p;
    const int status = acedGetPoint(nullptr, L"\nTest point: ", p);
    PrintStatus(L"point", status);
    if (status == RTNORM) acutPrintf(L"point %.3f,%.3f,%.3f\n", p[0], p[1], p[2]);
}

void CmdKeyword() {
    acedInitGet(0, L"Window Crossing eXit");
    ACHAR word[32];
    const int status = acedGetKword(L"\nOption [Window/Crossing/eXit]: ", word, 32);
    PrintStatus(L"keyword", status);
    if (status == RTNORM) acutPrintf(L"keyword %s\n", word);
}

void CmdPointOrKeyword() {
    acedInitGet(RSG_NONULL, L"Undo");
    ads_point p;
    const int status = acedGetPoint(nullptr, L"\nPoint or [Undo]: ", p);
    PrintStatus(L"point", status);
    if (status == RTKWORD) {
        ACHAR word[32];
        acedGetInput(word, 32);
        acutPrintf(L"input %s\n", word);
    }
}

// Transparent: answers the question it interrupts, as a raster snap does.
void CmdSnap() {
    acDocManager->sendStringToExecute(acDocManager->curDocument(), L"5,6", true, false, false);
    acDocManager->sendStringToExecute(acDocManager->curDocument(), L" ", true, false, false);
}

// Asks until cancelled, as many command loops do.
void CmdLoop() {
    int asked = 0;
    for (;;) {
        ads_point p;
        const int status = acedGetPoint(nullptr, L"\nNext point: ", p);
        ++asked;
        if (status == RTCAN) break;
    }
    acutPrintf(L"loop ended after %d questions\n", asked);
}

// Does nothing; its end makes the event reactor throw.
void CmdQuiet() {}

// Throws out of its body.
void CmdThrow() {
    throw std::runtime_error("body trouble");
}

// Asks on and on, whatever the answer, as a faulty command might.
void CmdStubborn() {
    for (;;) {
        ads_point p;
        acedGetPoint(nullptr, L"\nPoint: ", p);
    }
}

void CmdJig() {
    RadiusJig jig(AcGePoint3d(1, 1, 0));
    jig.setDispPrompt(L"\nRadius: ");
    jig.setUserInputControls(static_cast<AcEdJig::UserInputControls>(
        AcEdJig::kNoZeroResponseAccepted | AcEdJig::kNoNegativeResponseAccepted));
    const AcEdJig::DragStatus status = jig.drag();
    acutPrintf(L"drag status %d samples %d radius %.3f\n", static_cast<int>(status), jig.samples,
               jig.Radius());
}

void CmdFilter() {
    AcEdInputPointManager* manager = acDocManager->curDocument()->inputPointManager();
    manager->registerPointFilter(&State().filter);
    manager->addInputContextReactor(&State().watcher);
    CmdPoint();
    manager->removeInputContextReactor(&State().watcher);
    manager->revokePointFilter();
}

void CmdProgress() {
    acedSetStatusBarProgressMeter(L"Working", 0, 10);
    for (int i = 0; i <= 10; ++i) acedSetStatusBarProgressMeterPos(i);
    acedRestoreStatusBar();
    acutPrintf(L"progress done\n");
}

void CmdRunLine() {
    const ads_point a = {0, 0, 0}, b = {3, 4, 0};
    const int status = acedCommand(RTSTR, L"_LINE", RTPOINT, a, RTPOINT, b, RTSTR, L"", RTNONE);
    PrintStatus(L"command", status);
    PrintStatus(L"unknown command", acedCommand(RTSTR, L"_NOSUCH", RTNONE));
}

void CmdGetVar() {
    resbuf value{};
    acedGetVar(L"CMDDIA", &value);
    const int cmddia = value.resval.rint;
    acedGetVar(L"FILEDIA", &value);
    acutPrintf(L"CMDDIA %d FILEDIA %d\n", cmddia, static_cast<int>(value.resval.rint));
}

void CmdMessageBox() {
    const int answer = MessageBoxW(nullptr, L"Proceed?", L"Test", zun::ui::MB_YESNO);
    acutPrintf(L"box answer %d\n", answer);
}

int LastSave() {
    acedRetInt(42);
    return RTNORM;
}

void RegisterCommands() {
    const struct {
        const ACHAR* name;
        int32_t flags;
        AcRxFunctionPtr function;
    } commands[] = {
        {L"TPOINT", ACRX_CMD_MODAL, CmdPoint},
        {L"TKWORD", ACRX_CMD_MODAL, CmdKeyword},
        {L"TPOINTKW", ACRX_CMD_MODAL, CmdPointOrKeyword},
        {L"TSNAP", ACRX_CMD_TRANSPARENT, CmdSnap},
        {L"TLOOP", ACRX_CMD_MODAL, CmdLoop},
        {L"TJIG", ACRX_CMD_MODAL, CmdJig},
        {L"TFILTER", ACRX_CMD_MODAL, CmdFilter},
        {L"TPROGRESS", ACRX_CMD_MODAL, CmdProgress},
        {L"TRUNLINE", ACRX_CMD_MODAL, CmdRunLine},
        {L"TGETVAR", ACRX_CMD_MODAL, CmdGetVar},
        {L"TMSGBOX", ACRX_CMD_MODAL, CmdMessageBox},
        {L"TSTUBBORN", ACRX_CMD_MODAL, CmdStubborn},
        {L"TQUIET", ACRX_CMD_MODAL, CmdQuiet},
        {L"TTHROW", ACRX_CMD_MODAL, CmdThrow},
    };
    for (const auto& command : commands)
        acedRegCmds->addCommand(kGroup, command.name, command.name, command.flags,
                                command.function);
    acedSetFunHelp(L"TPOINT", L"test.hlp", L"POINT", 0);
}

class TestModule : public OdRxModule {};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode message,
                                                                       void* applicationId) {
    switch (message) {
        case AcRx::kInitAppMsg:
            acrxDynamicLinker()->unlockApplication(applicationId);
            acrxDynamicLinker()->registerAppMDIAware(applicationId);
            acedEditor->addReactor(&State().editorReactor);
            acDocManager->addReactor(&State().documentReactor);
            Event(L"init");
            break;
        case AcRx::kLoadDwgMsg:
            Event(L"loadDwg " + std::to_wstring(acDocManager->documentCount()));
            if (acDocManager->documentCount() == 1) {
                RegisterCommands();
                acedDefun(L"lastsave", 0);
                acedRegFunc(LastSave, 0);
                acedDefun(L"tsum", 1);
            }
            break;
        case AcRx::kUnloadDwgMsg:
            Event(L"unloadDwg " + std::to_wstring(acDocManager->documentCount()));
            if (acDocManager->documentCount() == 1) acedRegCmds->removeGroup(kGroup);
            break;
        case AcRx::kInvSubrMsg: {
            // "tsum": the sum of its integer arguments.
            int sum = 0;
            for (const resbuf* item = acedGetArgs(); item; item = item->rbnext)
                if (item->restype == RTSHORT) sum += item->resval.rint;
            if (acedGetFunCode() == 1) acedRetInt(sum);
            break;
        }
        case AcRx::kSaveMsg:
            Event(L"saveMessage");
            break;
        case AcRx::kPreQuitMsg:
            Event(L"preQuit");
            break;
        case AcRx::kUnloadAppMsg:
            acedEditor->removeReactor(&State().editorReactor);
            acDocManager->removeReactor(&State().documentReactor);
            Event(L"unloadApp");
            break;
        default:
            break;
    }
    return AcRx::kRetOK;
}

__attribute__((visibility("default"))) int acrxGetApiVersion(int* major, int* minor, int* build,
                                                             int* revision) {
    *major = kApiMajor;
    *minor = 2;
    *build = 0;
    *revision = 0;
    return 0;
}

__attribute__((visibility("default"))) int odrxGetAPIVersion(int* major, int* minor, int* build,
                                                             int* revision) {
    return acrxGetApiVersion(major, minor, build, revision);
}

__attribute__((visibility("default"))) OdRxModule* odrxCreateModuleObject() {
    return new TestModule;
}
}
