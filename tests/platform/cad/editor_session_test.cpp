// The editor at work without a module: questions answered from scripts and from a terminal,
// transparent commands, system variables, documents and LISP functions.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/cad/editor.h"
#include "platform/cad/editor_core.h"
#include "platform/cad/editor_output.h"
#include "platform/cad/editor_sysvars.h"
#include "platform/cad/host_commands.h"
#include "platform/cad/host_file_dialog.h"

namespace zun::cad {
namespace {

class CapturedOutput : public ConsoleOutput {
public:
    void Write(std::string_view text) override { text_ += text; }
    std::string text_;
};

// A terminal that answers from a list.
class FakeTerminal : public AnswerSource {
public:
    explicit FakeTerminal(std::deque<std::string> lines) : lines_(std::move(lines)) {}
    Answer Next(std::string_view) override {
        Answer answer;
        if (lines_.empty()) return answer;  // kEnd
        answer.text = lines_.front();
        lines_.pop_front();
        answer.kind = answer.text.empty() ? Answer::Kind::kEnter : Answer::Kind::kText;
        return answer;
    }
    bool IsInteractive() const override { return true; }

private:
    std::deque<std::string> lines_;
};

class EditorSession : public testing::Test {
protected:
    void SetUp() override {
        TheEditor().SetOutput(&output_);
        RegisterHostCommands();
        acDocManager->New();
    }
    void Run(AnswerSource& source) {
        TheEditor().Input().SetBase(&source);
        TheEditor().RunCommandLoop();
    }
    CapturedOutput output_;
};

int gPoints = 0;
ads_point gLastPoint;
int gLastStatus = 0;

void AskPoint() {
    gLastStatus = acedGetPoint(nullptr, L"\nPoint: ", gLastPoint);
    ++gPoints;
}

void TypeAnswer() {
    acDocManager->sendStringToExecute(curDoc(), L"7,8 ");
}

TEST_F(EditorSession, ARefusedAnswerIsAskedAgainAtTheTerminalAndStopsAScript) {
    acedRegCmds->addCommand(L"T", L"ASK", L"ASK", ACRX_CMD_MODAL, AskPoint);
    FakeTerminal terminal({"ASK", "not a point", "1,2"});
    Run(terminal);
    EXPECT_EQ(gLastStatus, RTNORM);
    EXPECT_DOUBLE_EQ(gLastPoint[1], 2);
    EXPECT_NE(output_.text_.find("Invalid point."), std::string::npos);
    EXPECT_FALSE(TheEditor().Stopped());

    ScriptSource script("s.scr", "ASK\nnot a point\n1,2\n", {});
    Run(script);
    EXPECT_EQ(gLastStatus, RTCAN);
    ASSERT_TRUE(TheEditor().Stopped());
    EXPECT_EQ(TheEditor().Failure()->Text(),
              "s.scr:2: refused answer \"not a point\": Invalid point.");
}

// As on a CAD command line, a blank ends the command name and what follows answers its questions;
// the answers of a command that is unknown are dropped with it. "?" is HELP.
TEST_F(EditorSession, WhatFollowsTheCommandNameAnswersItsQuestions) {
    acedRegCmds->addCommand(L"T", L"ASK", L"ASK", ACRX_CMD_MODAL, AskPoint);
    FakeTerminal terminal({"ASK 3,4", "NOPE ASK", "? ASK", "HELP  ASK "});
    Run(terminal);
    EXPECT_EQ(gPoints, 1);
    EXPECT_DOUBLE_EQ(gLastPoint[0], 3);
    EXPECT_DOUBLE_EQ(gLastPoint[1], 4);
    EXPECT_NE(output_.text_.find("Point: 3,4\n"), std::string::npos) << output_.text_;
    EXPECT_NE(output_.text_.find("Unknown command \"NOPE\"."), std::string::npos);
    const std::string noTopic = "No help topic for ASK.";
    const std::size_t first = output_.text_.find(noTopic);
    ASSERT_NE(first, std::string::npos) << output_.text_;
    EXPECT_NE(output_.text_.find(noTopic, first + 1), std::string::npos) << output_.text_;
    EXPECT_FALSE(TheEditor().Stopped());
}

// At the terminal a failure is said once: not again when the command's last line said it.
TEST_F(EditorSession, TheTerminalSaysAFailureOnce) {
    acedRegCmds->addCommand(L"T", L"SAID", L"SAID", ACRX_CMD_MODAL, [] {
        acutPrintf(L"\nFirst reason\nNothing was done.\n");
        TheEditor().CommandFailed("First reason: Nothing was done.");
    });
    acedRegCmds->addCommand(L"T", L"QUIET", L"QUIET", ACRX_CMD_MODAL,
                            [] { TheEditor().CommandFailed("nothing was said"); });
    FakeTerminal terminal({"SAID", "QUIET"});
    Run(terminal);
    const std::string& text = output_.text_;
    const std::size_t said = text.find("Nothing was done.");
    ASSERT_NE(said, std::string::npos) << text;
    EXPECT_EQ(text.find("Nothing was done.", said + 1), std::string::npos) << text;
    EXPECT_NE(text.find("nothing was said"), std::string::npos) << text;
}

int gNames = 0;

// Asks for a name until it is "good", saying why another one is not.
void AskNameUntilGood() {
    ACHAR name[64] = L"";
    for (;;) {
        ++gNames;
        const std::wstring prompt = L"\nName <" + std::wstring(gNames > 1 ? name : L"") + L">: ";
        if (acedGetString(0, prompt.c_str(), name, 64) != RTNORM) return;
        if (std::wstring(name) == L"good") return;
        acutPrintf(L"\nFile %s not found.", name);
    }
}

// A question asked again after a reason takes no further lines of a script: the job stops with
// the reason. The terminal answers again.
TEST_F(EditorSession, AQuestionAskedAgainAfterAReasonStopsAScript) {
    acedRegCmds->addCommand(L"T", L"NAME", L"NAME", ACRX_CMD_MODAL, AskNameUntilGood);
    FakeTerminal terminal({"NAME", "missing.tif", "good"});
    Run(terminal);
    EXPECT_FALSE(TheEditor().Stopped());
    EXPECT_EQ(gNames, 2);

    gNames = 0;
    ScriptSource script("s.scr", "NAME\nmissing.tif\nNAME\ngood\n", {});
    Run(script);
    ASSERT_TRUE(TheEditor().Stopped());
    EXPECT_EQ(TheEditor().Failure()->Text(), "s.scr:2: File missing.tif not found.");
    EXPECT_EQ(gNames, 2);
    TheEditor().ClearFailure();

    // Asked again with nothing said in between, the question takes the next line as before.
    acedRegCmds->addCommand(L"T", L"TWICE", L"TWICE", ACRX_CMD_MODAL, [] {
        ACHAR name[64];
        acedGetString(0, L"\nName: ", name, 64);
        acedGetString(0, L"\nName: ", name, 64);
    });
    ScriptSource twice("t.scr", "TWICE\na\nb\n", {});
    Run(twice);
    EXPECT_FALSE(TheEditor().Stopped());
}

TEST_F(EditorSession, ATransparentCommandAnswersTheQuestionItInterrupts) {
    acedRegCmds->addCommand(L"T", L"ASK", L"ASK", ACRX_CMD_MODAL, AskPoint);
    acedRegCmds->addCommand(L"T", L"TYPE", L"TYPE", ACRX_CMD_TRANSPARENT, TypeAnswer);
    ScriptSource script("s.scr", "ASK\n'TYPE\n", {});
    Run(script);
    EXPECT_FALSE(TheEditor().Stopped());
    EXPECT_EQ(gPoints, 1);
    EXPECT_DOUBLE_EQ(gLastPoint[0], 7);
    EXPECT_DOUBLE_EQ(gLastPoint[1], 8);
    // The prompt is shown again after the transparent command, with the typed answer.
    EXPECT_NE(output_.text_.find("Point: 'TYPE\nPoint: 7,8\n"), std::string::npos);
}

TEST_F(EditorSession, SystemVariablesKeepTheirTypes) {
    resbuf value{};
    ASSERT_EQ(acedGetVar(L"cmddia", &value), RTNORM);
    EXPECT_EQ(value.restype, RTSHORT);
    EXPECT_EQ(value.resval.rint, 0);
    resbuf one{};
    one.restype = RTREAL;
    one.resval.rreal = 1.0;
    EXPECT_EQ(acedSetVar(L"CMDDIA", &one), RTNORM);
    acedGetVar(L"CMDDIA", &value);
    EXPECT_EQ(value.resval.rint, 1);
    one.resval.rreal = 1.5;
    EXPECT_EQ(acedSetVar(L"CMDDIA", &one), RTERROR);  // no short holds 1.5
    resbuf text{};
    text.restype = RTSTR;
    text.resval.rstring = const_cast<ACHAR*>(L"30.1");
    EXPECT_EQ(acedSetVar(L"ACADVER", &text), RTERROR);  // read-only
    ASSERT_EQ(acedGetVar(L"ACADVER", &value), RTNORM);
    ASSERT_EQ(value.restype, RTSTR);
    EXPECT_EQ(std::wstring(value.resval.rstring).substr(0, 2), L"23");
    acutDelString(value.resval.rstring);
    EXPECT_EQ(acedGetVar(L"NO_SUCH_VARIABLE", &value), RTERROR);
}

class Activation : public AcApDocManagerReactor {
public:
    int became = 0;
    void documentBecameCurrent(AcApDocument*) override { ++became; }
};

TEST_F(EditorSession, DocumentsSwitchOnlyWhileActivationIsEnabled) {
    AcApDocument* first = curDoc();
    Activation reactor;
    acDocManager->addReactor(&reactor);
    AcApDocument* second = acDocManager->New();
    EXPECT_EQ(curDoc(), second);
    EXPECT_EQ(acDocManager->documentCount(), 2);
    EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), second->database());
    acDocManager->disableDocumentActivation();
    EXPECT_EQ(acDocManager->setCurDocument(first), Acad::eNotApplicable);
    EXPECT_EQ(curDoc(), second);
    acDocManager->enableDocumentActivation();
    EXPECT_EQ(acDocManager->setCurDocument(first), Acad::eOk);
    EXPECT_EQ(acdbHostApplicationServices()->workingDatabase(), first->database());
    EXPECT_EQ(reactor.became, 2);
    acDocManager->Close(first);
    EXPECT_EQ(curDoc(), second);
    acDocManager->removeReactor(&reactor);
}

TEST_F(EditorSession, FileQuestionsGoToTheFileDialogOnlyWhileItIsSwitchedOn) {
    std::vector<FileQuestion> asked;
    SetFileDialog([&](const FileQuestion& question) -> std::optional<std::wstring> {
        asked.push_back(question);
        return std::nullopt;  // cancelled
    });
    ScriptSource script("s.scr", "SAVEAS\n^C\nSETVAR\nFILEDIA\n1\nSAVEAS\nOPEN\n", {});
    Run(script);
    SetFileDialog({});
    std::wstring why;
    ASSERT_TRUE(SetSysvarFromText(L"FILEDIA", "0", why));

    EXPECT_FALSE(TheEditor().Stopped());
    EXPECT_EQ(TheEditor().LastCommandOutcome(), RTCAN);
    // FILEDIA 0: the save question is asked at the prompt; FILEDIA 1: both go to the dialog.
    EXPECT_NE(output_.text_.find("Save drawing as <"), std::string::npos);
    EXPECT_EQ(output_.text_.find("Enter name of drawing to open"), std::string::npos);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].title, L"Save drawing as");
    EXPECT_EQ(asked[0].initial, std::wstring(curDoc()->docTitle()));
    EXPECT_FALSE(asked[1].save);
}

void SayDone() {
    acutPrintf(L"\nDone.");
}

TEST_F(EditorSession, TheCommandPromptStartsALineOfItsOwn) {
    acedRegCmds->addCommand(L"T", L"SAY", L"SAY", ACRX_CMD_MODAL, SayDone);
    ScriptSource script("s.scr", "SAY\nSAY\n", {});
    Run(script);
    EXPECT_EQ(output_.text_.find("Done.Command:"), std::string::npos) << output_.text_;
    EXPECT_NE(output_.text_.find("Done.\nCommand: SAY\n\nDone.\nCommand: "), std::string::npos)
        << output_.text_;
}

int Twice() {
    const resbuf* argument = acedGetArgs();
    acedRetInt(argument && argument->restype == RTSHORT ? argument->resval.rint * 2 : -1);
    return RTNORM;
}

TEST_F(EditorSession, LispFunctionsAreCalledByNameFromTheCommandLine) {
    acedDefun(L"twice", 3);
    acedRegFunc(Twice, 3);
    ScriptSource script("s.scr", "(twice 21)\n(twice \"x\")\n", {});
    Run(script);
    EXPECT_NE(output_.text_.find("42\n"), std::string::npos);
    EXPECT_NE(output_.text_.find("-1\n"), std::string::npos);
    ScriptSource unknown("u.scr", "(thrice 1)\n", {});
    Run(unknown);
    ASSERT_TRUE(TheEditor().Stopped());
    EXPECT_EQ(TheEditor().Failure()->Text(), "u.scr:1: no function definition: THRICE");
}

}  // namespace
}  // namespace zun::cad

namespace zun::cad {
namespace {

// One question asked from a script of answers; the result code and what it gave.
struct Asked {
    int status = 0;
    std::wstring value;
    bool stopped = false;
};

template <typename Question>
Asked AskFromScript(const std::string& answers, Question&& question) {
    ScriptSource script("q.scr", answers, {});
    Editor& editor = TheEditor();
    editor.ClearFailure();
    editor.Input().SetBase(&script);
    Asked asked;
    asked.status = question(asked.value);
    asked.stopped = editor.Stopped();
    return asked;
}

TEST_F(EditorSession, EachQuestionTakesOnlyTheAnswersItsFlagsAllow) {
    const auto real = [](int32_t flags) {
        return [flags](std::wstring& value) {
            acedInitGet(flags, L"Half");
            double number = -99;
            const int status = acedGetReal(L"\nNumber: ", &number);
            value = std::to_wstring(number);
            return status;
        };
    };
    const auto integer = [](std::wstring& value) {
        int number = -99;
        const int status = acedGetInt(L"\nInteger: ", &number);
        value = std::to_wstring(number);
        return status;
    };
    const auto distance = [](std::wstring& value) {
        const ads_point base = {1, 1, 0};
        double number = -99;
        const int status = acedGetDist(base, L"\nDistance: ", &number);
        value = std::to_wstring(number);
        return status;
    };
    const auto shortText = [](std::wstring& value) {
        ACHAR text[6];
        const int status = acedGetString(1, L"\nText: ", text, 6);
        if (status == RTNORM) value = text;
        return status;
    };

    // Refused answers stop a script, and the question is cancelled.
    EXPECT_EQ(AskFromScript("0\n", real(RSG_NOZERO)).status, RTCAN);
    EXPECT_TRUE(AskFromScript("0\n", real(RSG_NOZERO)).stopped);
    EXPECT_EQ(AskFromScript("-1\n", real(RSG_NONEG)).status, RTCAN);
    EXPECT_EQ(AskFromScript("\n", real(RSG_NONULL)).status, RTCAN);
    EXPECT_EQ(AskFromScript("2.5.1\n", real(0)).status, RTCAN);
    EXPECT_EQ(AskFromScript("40000\n", integer).status, RTCAN);
    EXPECT_EQ(AskFromScript("1.5\n", integer).status, RTCAN);
    EXPECT_EQ(AskFromScript("too long\n", shortText).status, RTCAN);

    // Fitting answers.
    EXPECT_EQ(AskFromScript("\n", real(0)).status, RTNONE);
    EXPECT_EQ(AskFromScript("-0.25\n", real(RSG_NOZERO)).value, std::to_wstring(-0.25));
    EXPECT_EQ(AskFromScript("h\n", real(0)).status, RTKWORD);
    EXPECT_EQ(AskFromScript("whatever\n", real(RSG_OTHER)).status, RTKWORD);
    EXPECT_EQ(AskFromScript("-32768\n", integer).value, L"-32768");
    EXPECT_EQ(AskFromScript("4,5\n", distance).value, std::to_wstring(5.0));
    EXPECT_EQ(AskFromScript("12.5\n", distance).value, std::to_wstring(12.5));
    EXPECT_EQ(AskFromScript("a b c\n", shortText).value, L"a b c");
    EXPECT_EQ(AskFromScript("^C\n", shortText).status, RTCAN);
    EXPECT_FALSE(AskFromScript("^C\n", shortText).stopped);
}

// An integer out of range is refused with the range the question takes: its lowest end as the
// flags allow, its highest the host's own where the host checks one.
TEST_F(EditorSession, AnIntegerRefusalNamesTheRangeAsked) {
    struct Case {
        int32_t flags;
        int32_t highest;
        const char* answer;
        const char* why;  // empty: taken
    };
    const Case cases[] = {
        {0, INT16_MAX, "40000", "Requires an integer between -32768 and 32767."},
        {RSG_NONEG, INT16_MAX, "1.5", "Requires an integer between 0 and 32767."},
        {RSG_NONEG | RSG_NOZERO, 16384, "16385", "Requires an integer between 1 and 16384."},
        {RSG_NONEG | RSG_NOZERO, 16384, "99999", "Requires an integer between 1 and 16384."},
        {RSG_NONEG | RSG_NOZERO, 16384, "16384", ""},
    };
    for (const Case& c : cases) {
        const Asked asked = AskFromScript(std::string(c.answer) + "\n", [&](std::wstring& value) {
            acedInitGet(c.flags, nullptr);
            int number = 0;
            const int status = AskIntegerUpTo(L"\nInteger: ", c.highest, &number);
            value = std::to_wstring(number);
            return status;
        });
        if (*c.why == '\0') {
            EXPECT_EQ(asked.status, RTNORM) << c.answer;
            EXPECT_EQ(asked.value, std::to_wstring(std::stoi(c.answer)));
            continue;
        }
        ASSERT_TRUE(asked.stopped) << c.answer;
        EXPECT_EQ(TheEditor().Failure()->message,
                  "refused answer \"" + std::string(c.answer) + "\": " + c.why);
    }
}

TEST_F(EditorSession, AnAngleIsDegreesTypedOrTheDirectionToAPoint) {
    const auto angle = [](std::wstring& value) {
        const ads_point base = {1, 1, 0};
        double radians = -99;
        const int status = acedGetAngle(base, L"\nAngle: ", &radians);
        value = std::to_wstring(std::lround(radians * 180 / 3.14159265358979323846));
        return status;
    };
    EXPECT_EQ(AskFromScript("90\n", angle).value, L"90");
    EXPECT_EQ(AskFromScript("-90\n", angle).value, L"270");
    EXPECT_EQ(AskFromScript("1,5\n", angle).value, L"90");
    EXPECT_EQ(AskFromScript("0,1\n", angle).value, L"180");
}

TEST_F(EditorSession, AKeywordComesBackTruncatedOnlyWhenTheBufferIsTooSmall) {
    const auto keyword = [](size_t capacity) {
        return [capacity](std::wstring& value) {
            acedInitGet(0, L"Crossing Window");
            std::vector<ACHAR> text(capacity);
            const int status = acedGetKword(L"\nOption: ", text.data(), capacity);
            value = text.data();
            return status;
        };
    };
    const Asked full = AskFromScript("cr\n", keyword(32));
    EXPECT_EQ(full.status, RTNORM);
    EXPECT_EQ(full.value, L"Crossing");
    const Asked cut = AskFromScript("cr\n", keyword(4));
    EXPECT_EQ(cut.status, RTINPUTTRUNCATED);
    EXPECT_EQ(cut.value, L"Cro");
    EXPECT_EQ(AskFromScript("x\n", keyword(32)).status, RTCAN);
}

}  // namespace
}  // namespace zun::cad

namespace zun::cad {
namespace {

TEST_F(EditorSession, PrintFormatsTakeWideTextForPercentS) {
    int written = 1234;
    acutPrintf(L"%s=%d %hs %5.1f%% %c%n|\n", L"wide", 7, "narrow", 2.5, L'é', &written);
    EXPECT_EQ(output_.text_, "wide=7 narrow   2.5% é|\n");
    EXPECT_EQ(written, 1234);  // %n writes nothing
}

}  // namespace
}  // namespace zun::cad

namespace zun::cad {
namespace {

class Watcher : public AcEdInputPointMonitor {
public:
    AcGePoint3d seen;
    int calls = 0;
    Acad::ErrorStatus monitorInputPoint(const AcEdInputPoint& input,
                                        AcEdInputPointMonitorResult&) override {
        seen = input.computedPoint();
        ++calls;
        return Acad::eOk;
    }
};

class Locks : public AcApDocManagerReactor {
public:
    std::vector<AcAp::DocLockMode> modes;
    void documentLockModeChanged(AcApDocument*, AcAp::DocLockMode, AcAp::DocLockMode current,
                                 AcAp::DocLockMode, const ACHAR*) override {
        modes.push_back(current);
    }
};

TEST_F(EditorSession, MonitorsSeeWorldPointsAndCommandsLockTheirDrawing) {
    acedRegCmds->addCommand(L"T", L"ASK", L"ASK", ACRX_CMD_MODAL, AskPoint);
    AcDbDatabase* database = curDoc()->database();
    database->setUcs(AcGePoint3d(100, 0, 0), AcGeVector3d::kXAxis, AcGeVector3d::kYAxis);
    Watcher watcher;
    Locks locks;
    curDoc()->inputPointManager()->addPointMonitor(&watcher);
    acDocManager->addReactor(&locks);
    ScriptSource script("s.scr", "ASK\n1,2\n", {});
    Run(script);
    EXPECT_EQ(watcher.calls, 1);
    EXPECT_DOUBLE_EQ(watcher.seen.x, 101);  // the monitor sees world coordinates
    EXPECT_DOUBLE_EQ(gLastPoint[0], 1);     // the command gets user coordinates
    ASSERT_EQ(locks.modes.size(), 2u);      // locked for the command, then unlocked
    EXPECT_EQ(locks.modes[0], AcAp::kAutoWrite);
    EXPECT_EQ(locks.modes[1], AcAp::kNotLocked);
    EXPECT_EQ(curDoc()->inputPointManager()->removePointMonitor(&watcher), Acad::eOk);
    EXPECT_EQ(curDoc()->inputPointManager()->removePointMonitor(&watcher), Acad::eKeyNotFound);
    acDocManager->removeReactor(&locks);
}

}  // namespace
}  // namespace zun::cad
